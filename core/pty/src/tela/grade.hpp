// The character grid behind Tela: what each cell shows, and for each row
// whether the program's text ran past its end onto the next row.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zn::tela {

// Rows [l0, l1) by columns [c0, c1).
struct Area {
  int l0, l1, c0, c1;
};

class Grade {
 public:
  // Code points one cell keeps: a base character and its combining marks.
  static constexpr int kMaxCodigos = 6;

  Grade(int linhas, int colunas);

  // Puts a glyph of `largura` columns (1 or 2) at (linha, coluna); the codes
  // end at the first 0 or after kMaxCodigos. A wide character half covered
  // by the new glyph is blanked whole.
  void escrever(int linha, int coluna, const std::uint32_t* codigos, int largura, bool protegida);

  // Blanks the area (protected cells stay when `seletivo`). A row blanked up
  // to its last column no longer continues on the next.
  void apagar(Area a, bool seletivo);

  // Moves the area's content `abaixo` rows up and `direita` columns left
  // (negative values move the other way), blanking what is left behind.
  // Whole rows keep their wrap mark as they move.
  void rolar(Area a, int abaixo, int direita);

  // Copies the cells of `origem` onto `destino` (same size, may overlap).
  void mover(Area destino, Area origem);

  // Row `linha` was soft-wrapped: its text continues at the start of the next.
  void marcar_quebra(int linha);

  // The plain text, as Tela::texto_atual describes it.
  std::string texto() const;

 private:
  // All zero is a blank cell, so rows are blanked by plain fills.
  struct Celula {
    char32_t codigo = 0;       // 0: never written or blanked
    std::uint16_t marcas = 0;  // combining marks: index + 1 in marcas_, 0 for none
    std::uint8_t forma = 0;    // kEstreita, kLarga or kMetade
    std::uint8_t protegida = 0;
  };
  static constexpr std::uint8_t kEstreita = 0, kLarga = 1, kMetade = 2;  // kMetade: right half of a wide one
  struct Linha {
    std::vector<Celula> celulas;
    bool continua = false;
  };

  std::uint16_t guardar_marcas(std::u32string marcas);
  Celula& celula(int l, int c) {
    return linhas_[static_cast<std::size_t>(l)].celulas[static_cast<std::size_t>(c)];
  }
  Area recortar(Area a) const;
  void limpar_linhas(int l0, int l1);

  int colunas_;
  std::vector<Linha> linhas_;
  // Each distinct sequence of combining marks once; they are rare, and the
  // table stops growing at 65535 sequences (later marks are dropped).
  std::vector<std::u32string> marcas_;
  std::map<std::u32string, std::uint16_t> indice_marcas_;
};

}  // namespace zn::tela
