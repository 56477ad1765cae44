// The character grid behind Tela: what each cell shows, and for each row
// whether the program's text ran past its end onto the next row.
#pragma once

#include <array>
#include <cstdint>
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
  struct Celula {
    std::array<char32_t, kMaxCodigos> codigos{};  // codigos[0] == 0: never written or blanked
    std::uint8_t largura = 1;                     // 2: wide character; 0: its right half
    bool protegida = false;
  };
  struct Linha {
    std::vector<Celula> celulas;
    bool continua = false;
  };

  Celula& celula(int l, int c) {
    return linhas_[static_cast<std::size_t>(l)].celulas[static_cast<std::size_t>(c)];
  }
  Area recortar(Area a) const;
  void limpar_linhas(int l0, int l1);

  int colunas_;
  std::vector<Linha> linhas_;
};

}  // namespace zn::tela
