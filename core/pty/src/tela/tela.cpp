// libvterm parses the stream; its state layer reports glyphs, cursor moves,
// scrolls and erases, which are drawn on a grid of our own. libvterm 0.1.4
// has no soft-wrap flag and its screen layer cannot be extended, hence the
// grid: it keeps a wrap mark per row.
#include "zn/pty/tela.hpp"

#include <vterm.h>

#include <algorithm>
#include <utility>

#include "../utf8/cauda.hpp"
#include "cadeias.hpp"
#include "grade.hpp"
#include "sequencias.hpp"
#include "zn/texto.hpp"

namespace zn {
namespace {

// libvterm decodes a write on the stack (about 4 bytes per input byte), so
// large writes go in slices.
constexpr std::size_t kFatia = 4096;

struct LiberaVterm {
  void operator()(VTerm* vt) const noexcept { vterm_free(vt); }
};

bool mesma(VTermPos a, VTermPos b) {
  return a.row == b.row && a.col == b.col;
}

tela::Area area(VTermRect r) {
  return {r.start_row, r.end_row, r.start_col, r.end_col};
}

}  // namespace

struct Tela::Impl {
  Impl(int linhas, int colunas)
      : vt(vterm_new(linhas, colunas)), grades{tela::Grade(linhas, colunas), tela::Grade(linhas, colunas)} {}

  tela::Grade& grade() { return grades[alternativa ? 1 : 0]; }
  const tela::Grade& grade() const { return grades[alternativa ? 1 : 0]; }

  std::unique_ptr<VTerm, LiberaVterm> vt;
  tela::Grade grades[2];  // primary and alternate screen
  bool alternativa = false;
  // Where the next glyph lands unless the line wraps, and where the last
  // glyph went (a combining mark that arrives later redraws it in place).
  VTermPos esperado{0, 0};
  VTermPos ultimo{-1, -1};
  tela::FiltroDeCadeias filtro;
  tela::GuardaDeSequencias guarda;
  // Width of the last glyph of text, which libvterm's REP repeats; DECALN's
  // glyphs do not count.
  int ultima_largura = 0;
  bool alinhando = false;
  std::string incompleto;  // an unfinished UTF-8 character held back, and the one before it
  std::string respostas;

  static Impl& de(void* user) { return *static_cast<Impl*>(user); }

  static int putglyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    Impl& t = de(user);
    // libvterm moves the cursor to the next row by itself when a glyph does
    // not fit, without reporting a cursor move: a glyph at column 0 that
    // nothing announced is such a wrap, and the row above it (scrolled up or
    // not) is the one that ran over.
    if (pos.col == 0 && pos.row > 0 && !mesma(pos, t.esperado) && !mesma(pos, t.ultimo)) {
      t.grade().marcar_quebra(pos.row - 1);
    }
    t.grade().escrever(pos.row, pos.col, info->chars, info->width, info->protected_cell);
    if (!t.alinhando) t.ultima_largura = info->width;
    t.ultimo = pos;
    t.esperado = {pos.row, pos.col + std::max(info->width, 1)};
    return 1;
  }

  static int movecursor(VTermPos pos, VTermPos, int, void* user) {
    de(user).esperado = pos;
    return 1;
  }

  static int scrollrect(VTermRect rect, int abaixo, int direita, void* user) {
    de(user).grade().rolar(area(rect), abaixo, direita);
    return 1;
  }

  static int moverect(VTermRect destino, VTermRect origem, void* user) {
    de(user).grade().mover(area(destino), area(origem));
    return 1;
  }

  static int erase(VTermRect rect, int seletivo, void* user) {
    de(user).grade().apagar(area(rect), seletivo != 0);
    return 1;
  }

  static int settermprop(VTermProp prop, VTermValue* valor, void* user) {
    // Accepting the switch is what makes libvterm go to the alternate screen.
    if (prop == VTERM_PROP_ALTSCREEN) de(user).alternativa = valor->boolean != 0;
    return 1;
  }

  static int aceitar(void*) { return 1; }
  static int setpenattr(VTermAttr, VTermValue*, void*) { return 1; }
  static int resize(int, int, VTermPos*, void*) { return 1; }
  static int setlineinfo(int, const VTermLineInfo*, const VTermLineInfo*, void*) { return 1; }

  static void saida(const char* bytes, std::size_t n, void* user) { de(user).respostas.append(bytes, n); }

  // libvterm's decoder carries a broken sequence over to the next write, so
  // the same stream cut in other places would draw other text: it is given
  // well-formed text only, each invalid sequence already one U+FFFD. C1
  // controls written as characters (U+0080 to U+009F) are dropped: libvterm
  // draws them as glyphs of width -1, moving the cursor backwards.
  void escrever_completo(std::string_view bytes) {
    if (utf8_valido(bytes) && !tem_c1(bytes)) {
      escrever(bytes);
    } else {
      escrever(sem_c1(utf8_lossy(bytes)));
    }
  }

  // In well-formed UTF-8, 0xC2 is always a lead byte.
  static bool c1_em(std::string_view s, std::size_t i) {
    return s[i] == '\xC2' && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F;
  }
  static bool tem_c1(std::string_view s) {
    for (std::size_t i = s.find('\xC2'); i != std::string_view::npos; i = s.find('\xC2', i + 1))
      if (c1_em(s, i)) return true;
    return false;
  }
  static std::string sem_c1(std::string s) {
    std::size_t fim = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (c1_em(s, i)) {
        ++i;
        continue;
      }
      s[fim++] = s[i];
    }
    s.resize(fim);
    return s;
  }

  // Hands the bytes to libvterm through the guard, in runs: a REP is written
  // on its own after what precedes it has been drawn, so that the width it
  // would repeat is known.
  void escrever(std::string_view bytes) {
    using Acao = tela::GuardaDeSequencias::Acao;
    std::size_t inicio = 0;  // first byte not handed over yet
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (guarda.em_texto()) {
        i = bytes.find('\x1b', i);
        if (i == std::string_view::npos) break;
      }
      const Acao acao = guarda.passo(static_cast<unsigned char>(bytes[i]));
      if (acao == Acao::passar) continue;
      entregar(bytes.substr(inicio, i - inicio));
      inicio = i + 1;
      switch (acao) {
        case Acao::cancelar:
          entregar("\x18");
          break;
        case Acao::repetir:
          entregar(ultima_largura >= 1 ? bytes.substr(i, 1) : "\x18");
          break;
        case Acao::alinhar:
          alinhando = true;
          entregar(bytes.substr(i, 1));
          alinhando = false;
          break;
        case Acao::descartar:
        case Acao::passar:
          break;
      }
    }
    entregar(bytes.substr(inicio));
  }

  // libvterm decodes a run of text by its first byte: a run that starts
  // with a multi-byte character goes through the UTF-8 decoder as a whole,
  // so the ASCII after it skips the character set designated for it (DEC
  // line drawing, say), while the same ASCII at the start of a later write
  // does not. Ending every write before ASCII that follows a multi-byte
  // character sends all ASCII through its character set, as a terminal
  // does, wherever the writes fall. Until a set other than ASCII has been
  // designated, every character set decodes ASCII alike and the writes are
  // left whole.
  void entregar(std::string_view bytes) {
    const bool separar = guarda.conjunto_designado();
    while (!bytes.empty()) {
      std::size_t n = std::min(bytes.size(), kFatia);
      if (n < bytes.size()) {
        // End the slice before a character that would be cut.
        std::size_t k = n;
        while (k > 0 && n - k < 3 && (static_cast<unsigned char>(bytes[k]) & 0xC0) == 0x80)
          --k;
        if (k > 0) n = k;
      }
      for (std::size_t i = 1; separar && i < n; ++i) {
        if (static_cast<unsigned char>(bytes[i - 1]) >= 0x80 && static_cast<unsigned char>(bytes[i]) < 0x80) {
          n = i;
          break;
        }
      }
      vterm_input_write(vt.get(), bytes.data(), n);
      bytes.remove_prefix(n);
    }
  }
};

namespace {

const VTermStateCallbacks kCallbacks = {
    .putglyph = &Tela::Impl::putglyph,
    .movecursor = &Tela::Impl::movecursor,
    .scrollrect = &Tela::Impl::scrollrect,
    .moverect = &Tela::Impl::moverect,
    .erase = &Tela::Impl::erase,
    .initpen = &Tela::Impl::aceitar,
    .setpenattr = &Tela::Impl::setpenattr,
    .settermprop = &Tela::Impl::settermprop,
    .bell = &Tela::Impl::aceitar,
    .resize = &Tela::Impl::resize,
    .setlineinfo = &Tela::Impl::setlineinfo,
};

}  // namespace

Tela::Tela(int linhas, int colunas) {
  linhas = std::max(linhas, 1);
  colunas = std::max(colunas, 1);
  impl_ = std::make_unique<Impl>(linhas, colunas);
  VTerm* vt = impl_->vt.get();
  // UTF-8 must be chosen before the reset, or autowrap stays off.
  vterm_set_utf8(vt, 1);
  VTermState* estado = vterm_obtain_state(vt);
  vterm_state_set_callbacks(estado, &kCallbacks, impl_.get());
  vterm_output_set_callback(vt, &Impl::saida, impl_.get());
  vterm_state_reset(estado, 1);
}

Tela::~Tela() = default;
Tela::Tela(Tela&&) noexcept = default;
Tela& Tela::operator=(Tela&&) noexcept = default;

namespace {

bool continuacao(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Length of the decoding unit at the start of `s`: a whole character, or the
// bytes one U+FFFD replaces (the longest start of a character, else one).
std::size_t unidade(std::string_view s) {
  const std::size_t maximo = std::min<std::size_t>(4, s.size());
  for (std::size_t n = 1; n <= maximo; ++n)
    if (utf8_valido(s.substr(0, n))) return n;
  std::size_t n = std::min<std::size_t>(3, s.size());
  while (n > 1 && utf8::cauda_incompleta(s.substr(0, n)) != n)
    --n;
  return n;
}

// How many bytes at the end of `bytes` wait for the next write: an unfinished
// character and the unit before it (a character, or what becomes one U+FFFD).
// A combining mark cut in two then reaches libvterm in the same write as its
// base, which libvterm needs to join them when the base sits in the last
// column; and the units drawn do not depend on where the writes fall.
std::size_t a_reter(std::string_view bytes) {
  const std::size_t cauda = utf8::cauda_incompleta(bytes);
  if (cauda == 0) return 0;
  const std::size_t fim = bytes.size() - cauda;
  // Any byte but a continuation starts a unit; walk the units from one.
  std::size_t k = fim >= 8 ? fim - 8 : 0;
  while (k > 0 && continuacao(bytes[k]))
    --k;
  std::size_t ultima = fim;
  for (std::size_t j = k; j < fim; j += unidade(bytes.substr(j, fim - j)))
    ultima = j;
  return bytes.size() - ultima;
}

}  // namespace

void Tela::alimentar(std::string_view bytes) {
  Impl& t = *impl_;
  bytes = t.filtro.filtrar(bytes);
  if (t.incompleto.empty()) {
    const std::size_t cauda = a_reter(bytes);
    t.escrever_completo(bytes.substr(0, bytes.size() - cauda));
    t.incompleto.assign(bytes.substr(bytes.size() - cauda));
    return;
  }
  std::string junto = std::move(t.incompleto);
  junto.append(bytes);
  const std::size_t cauda = a_reter(junto);
  t.escrever_completo(std::string_view(junto).substr(0, junto.size() - cauda));
  t.incompleto = junto.substr(junto.size() - cauda);
}

std::string Tela::texto_atual() const {
  return impl_->grade().texto();
}

std::string Tela::respostas() {
  return std::exchange(impl_->respostas, {});
}

}  // namespace zn
