/*
 * Keeps the character grid as rows of fixed-width cells, each with a flag saying whether its text
 * continues on the next row. escrever places glyphs and keeps a wide character's two halves
 * together. apagar, rolar and mover blank, scroll and copy rectangles; whole-row scrolls rotate
 * the row vectors so their wrap marks travel with them. Combining marks are stored once in
 * marcas_, and each cell refers to them by a 1-based index. texto then joins wrapped rows into
 * logical lines of UTF-8.
 */
#include "grade.hpp"

#include <algorithm>
#include <cstdlib>

namespace zn::tela {
namespace {

// Picks 1 to 4 bytes by the size of the code point; e.g. U+00E9 gives 0xC3 (0xC0 | 3) then 0xA9
// (0x80 | 0x29).
void utf8_de(char32_t c, std::string& saida) {
  if (c < 0x80) {
    saida += static_cast<char>(c);
  } else if (c < 0x800) {
    saida += static_cast<char>(0xC0 | (c >> 6));
    saida += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    saida += static_cast<char>(0xE0 | (c >> 12));
    saida += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    saida += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    saida += static_cast<char>(0xF0 | (c >> 18));
    saida += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    saida += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    saida += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A string of spaces only gives npos from find_last_not_of and is emptied.
void tirar_brancos_finais(std::string& s) {
  const std::size_t fim = s.find_last_not_of(' ');
  s.resize(fim == std::string::npos ? 0 : fim + 1);
}

}  // namespace

// Both sizes are raised to at least 1, so row and column indexing below always has a cell at 0.
Grade::Grade(int linhas, int colunas)
    : colunas_(std::max(colunas, 1)),
      linhas_(static_cast<std::size_t>(std::max(linhas, 1)),
              Linha{std::vector<Celula>(static_cast<std::size_t>(std::max(colunas, 1))), false}) {}

// Clamps each bound into the grid but does not reorder them; callers treat an empty or inverted
// range as nothing to do.
Area Grade::recortar(Area a) const {
  const int linhas = static_cast<int>(linhas_.size());
  return {std::clamp(a.l0, 0, linhas), std::clamp(a.l1, 0, linhas), std::clamp(a.c0, 0, colunas_),
          std::clamp(a.c1, 0, colunas_)};
}

// A known sequence gets its old index back. New ones get their 1-based position, so the first is 1
// and 0 can mean "none". Once 0xFFFF are stored, 0 is returned and the marks are lost.
std::uint16_t Grade::guardar_marcas(std::u32string marcas) {
  if (const auto it = indice_marcas_.find(marcas); it != indice_marcas_.end()) return it->second;
  if (marcas_.size() >= 0xFFFF) return 0;
  marcas_.push_back(marcas);
  const auto indice = static_cast<std::uint16_t>(marcas_.size());
  indice_marcas_.emplace(std::move(marcas), indice);
  return indice;
}

// A wide glyph whose right half would fall past the last column is stored as narrow.
void Grade::escrever(int linha, int coluna, const std::uint32_t* codigos, int largura, bool protegida) {
  if (linha < 0 || linha >= static_cast<int>(linhas_.size()) || coluna < 0 || coluna >= colunas_) return;
  const bool larga = largura == 2 && coluna + 1 < colunas_;
  Celula* const cels = linhas_[static_cast<std::size_t>(linha)].celulas.data();

  // Never leave half of a wide character behind.
  if (cels[coluna].forma == kMetade && coluna > 0) cels[coluna - 1] = Celula{};
  // fim is the last column the new glyph covers. If a wide character started there, its right half
  // at fim+1 would be orphaned: e.g. a narrow glyph over column 4 of a wide one at 4–5 blanks
  // column 5.
  const int fim = coluna + (larga ? 1 : 0);
  if (cels[fim].forma == kLarga && fim + 1 < colunas_) cels[fim + 1] = Celula{};

  Celula nova;
  nova.codigo = codigos[0];
  // Marks are kept only after a nonzero base, and at most kMaxCodigos - 1 of them.
  if (codigos[0] != 0 && codigos[1] != 0) {
    std::u32string marcas;
    for (int i = 1; i < kMaxCodigos && codigos[i] != 0; ++i)
      marcas += static_cast<char32_t>(codigos[i]);
    nova.marcas = guardar_marcas(std::move(marcas));
  }
  nova.forma = larga ? kLarga : kEstreita;
  nova.protegida = protegida;
  cels[coluna] = nova;
  if (larga) {
    Celula metade;
    metade.forma = kMetade;
    metade.protegida = protegida;
    cels[coluna + 1] = metade;
  }
}

void Grade::apagar(Area a, bool seletivo) {
  a = recortar(a);
  if (a.c0 >= a.c1) return;
  for (int l = a.l0; l < a.l1; ++l) {
    Linha& linha = linhas_[static_cast<std::size_t>(l)];
    Celula* const cels = linha.celulas.data();
    // A right half at c0 means its left half lies outside the area; that half is blanked too.
    if (a.c0 > 0 && cels[a.c0].forma == kMetade) cels[a.c0 - 1] = Celula{};
    if (seletivo) {
      for (int c = a.c0; c < a.c1; ++c) {
        if (!cels[c].protegida) cels[c] = Celula{};
      }
    } else {
      std::fill(cels + a.c0, cels + a.c1, Celula{});
    }
    // Only an erase reaching the last column ends the row's continuation.
    if (a.c1 == colunas_) linha.continua = false;
  }
}

void Grade::limpar_linhas(int l0, int l1) {
  for (int l = l0; l < l1; ++l) {
    Linha& linha = linhas_[static_cast<std::size_t>(l)];
    std::fill(linha.celulas.begin(), linha.celulas.end(), Celula{});
    linha.continua = false;
  }
}

void Grade::rolar(Area a, int abaixo, int direita) {
  a = recortar(a);
  const int altura = a.l1 - a.l0;
  const int largura = a.c1 - a.c0;
  if (altura <= 0 || largura <= 0 || (abaixo == 0 && direita == 0)) return;

  // Example: rows [0,5) with abaixo 2 rotate rows 2–4 to 0–2 and rows 0–1 to 3–4, which are then
  // cleared.
  if (direita == 0 && a.c0 == 0 && a.c1 == colunas_) {
    // Whole rows: rotate them, so each keeps its cells and its wrap mark.
    const auto inicio = linhas_.begin() + a.l0;
    const auto fim = linhas_.begin() + a.l1;
    if (std::abs(abaixo) >= altura) {
      limpar_linhas(a.l0, a.l1);
    } else if (abaixo > 0) {
      std::rotate(inicio, inicio + abaixo, fim);
      limpar_linhas(a.l1 - abaixo, a.l1);
    } else {
      std::rotate(inicio, fim + abaixo, fim);
      limpar_linhas(a.l0, a.l0 - abaixo);
    }
    return;
  }

  // A shift as large as the area leaves nothing to keep.
  if (std::abs(abaixo) >= altura || std::abs(direita) >= largura) {
    apagar(a, false);
    return;
  }
  Area destino = a, origem = a, vago = a;
  // Example: columns [0,10) with direita 3 copy columns [3,10) onto [0,7).
  if (direita >= 0) {
    destino.c1 = a.c1 - direita;
    origem.c0 = a.c0 + direita;
  } else {
    destino.c0 = a.c0 - direita;
    origem.c1 = a.c1 + direita;
  }
  if (abaixo >= 0) {
    destino.l1 = a.l1 - abaixo;
    origem.l0 = a.l0 + abaixo;
  } else {
    destino.l0 = a.l0 - abaixo;
    origem.l1 = a.l1 + abaixo;
  }
  mover(destino, origem);
  // What was left behind: the trailing rows, or else the trailing columns.
  if (abaixo > 0) {
    vago.l0 = a.l1 - abaixo;
  } else if (abaixo < 0) {
    vago.l1 = a.l0 - abaixo;
  } else if (direita > 0) {
    vago.c0 = a.c1 - direita;
  } else {
    vago.c1 = a.c0 - direita;
  }
  apagar(vago, false);
}

void Grade::mover(Area destino, Area origem) {
  // Uses the smaller of the two sizes. An area reaching outside the grid cancels the whole copy
  // instead of being clipped.
  const int altura = std::min(destino.l1 - destino.l0, origem.l1 - origem.l0);
  const int largura = std::min(destino.c1 - destino.c0, origem.c1 - origem.c0);
  const int linhas = static_cast<int>(linhas_.size());
  if (altura <= 0 || largura <= 0 || destino.l0 < 0 || origem.l0 < 0 || destino.l0 + altura > linhas ||
      origem.l0 + altura > linhas || destino.c0 < 0 || origem.c0 < 0 || destino.c0 + largura > colunas_ ||
      origem.c0 + largura > colunas_) {
    return;
  }
  // The wrap mark is copied only when whole rows move, since a partial copy says nothing about
  // where the row ends.
  const bool inteiras = largura == colunas_;
  // Copy in the order that never reads a cell already overwritten.
  const bool subindo = destino.l0 <= origem.l0;
  for (int i = 0; i < altura; ++i) {
    const int k = subindo ? i : altura - 1 - i;
    Linha& de = linhas_[static_cast<std::size_t>(origem.l0 + k)];
    Linha& para = linhas_[static_cast<std::size_t>(destino.l0 + k)];
    const auto src = de.celulas.begin() + origem.c0;
    const auto dst = para.celulas.begin() + destino.c0;
    // Copies left to right when moving left and backwards otherwise, so overlapping columns are
    // read before being overwritten.
    if (destino.c0 <= origem.c0) {
      std::copy(src, src + largura, dst);
    } else {
      std::copy_backward(src, src + largura, dst + largura);
    }
    if (inteiras) para.continua = de.continua;
  }
}

// Rows outside the grid are ignored.
void Grade::marcar_quebra(int linha) {
  if (linha >= 0 && linha < static_cast<int>(linhas_.size()))
    linhas_[static_cast<std::size_t>(linha)].continua = true;
}

std::string Grade::texto() const {
  std::vector<std::string> logicas;
  std::string atual;
  for (std::size_t l = 0; l < linhas_.size(); ++l) {
    const Linha& linha = linhas_[l];
    // The last row's mark is ignored, so the final logical line always ends.
    const bool continua = linha.continua && l + 1 < linhas_.size();
    // A continued row keeps its spaces (they may separate words across the
    // break) but not the never-written cells a wide character left at its end.
    std::size_t ate = linha.celulas.size();
    if (continua) {
      while (ate > 0 && linha.celulas[ate - 1].codigo == 0 && linha.celulas[ate - 1].forma != kMetade)
        --ate;
    }
    bool apos_larga = false;
    for (std::size_t c = 0; c < ate; ++c) {
      const Celula& cel = linha.celulas[c];
      // The right half after its wide character adds nothing. A right half whose left half is gone
      // shows as a space, keeping columns aligned.
      if (cel.forma == kMetade) {
        if (!apos_larga) atual += ' ';
        apos_larga = false;
        continue;
      }
      apos_larga = cel.forma == kLarga;
      if (cel.codigo == 0) {
        atual += ' ';
        continue;
      }
      utf8_de(cel.codigo, atual);
      if (cel.marcas != 0) {
        // Index 0 means no marks, hence the - 1.
        for (const char32_t m : marcas_[cel.marcas - 1u])
          utf8_de(m, atual);
      }
    }
    if (!continua) {
      tirar_brancos_finais(atual);
      logicas.push_back(std::move(atual));
      atual.clear();
    }
  }
  // Trailing blank logical lines are dropped, and the rest are joined with '\n' with no final
  // newline.
  while (!logicas.empty() && logicas.back().empty())
    logicas.pop_back();

  std::string saida;
  for (std::size_t i = 0; i < logicas.size(); ++i) {
    if (i > 0) saida += '\n';
    saida += logicas[i];
  }
  return saida;
}

}  // namespace zn::tela
