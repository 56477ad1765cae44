#include "zn/idioma.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <atomic>
#include <cstdlib>
#include <string_view>

namespace zn {
namespace {

// One byte, written and read whole by any thread.
std::atomic<std::uint8_t> g_atual{Idioma::pt};

bool e_espaco(UChar32 c) {
  return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

// `s` without leading and trailing Unicode white space. Invalid UTF-8 is
// never white space, so it stays.
std::string_view aparar(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  int32_t n = static_cast<int32_t>(s.size());
  int32_t inicio = 0;
  while (inicio < n) {
    int32_t i = inicio;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0 || !e_espaco(c)) break;
    inicio = i;
  }
  int32_t fim = n;
  while (fim > inicio) {
    int32_t i = fim;
    UChar32 c;
    U8_PREV(p, inicio, i, c);
    if (c < 0 || !e_espaco(c)) break;
    fim = i;
  }
  return s.substr(static_cast<size_t>(inicio), static_cast<size_t>(fim - inicio));
}

bool letra_ascii(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// An environment value that names a language: present, not empty, and not
// the C or POSIX locale, with or without a codeset or modifier ("C.UTF-8",
// "C.utf8", "POSIX@euro"), which many containers and servers set.
bool nomeia_idioma(const std::optional<std::string>& v) {
  if (!v || v->empty()) return false;
  const std::string_view nome = std::string_view(*v).substr(0, v->find_first_of(".@"));
  return nome != "C" && nome != "POSIX";
}

}  // namespace

Idioma Idioma::de_tag(std::string_view tag) {
  const std::string_view s = aparar(tag);
  if (s.size() >= 2 && (s[0] == 'p' || s[0] == 'P') && (s[1] == 't' || s[1] == 'T') &&
      (s.size() == 2 || !letra_ascii(s[2]))) {
    return pt;
  }
  return en;
}

std::optional<std::string> idioma_preferido(const std::optional<std::string>& language,
                                            const std::optional<std::string>& lc_all,
                                            const std::optional<std::string>& lc_messages,
                                            const std::optional<std::string>& lang) {
  if (language) {
    // LANGUAGE is a priority list "pt_BR:en"; its first entry counts.
    const std::optional<std::string> primeiro = language->substr(0, language->find(':'));
    if (nomeia_idioma(primeiro)) return primeiro;
  }
  for (const auto* v : {&lc_all, &lc_messages, &lang}) {
    if (nomeia_idioma(*v)) return *v;
  }
  return std::nullopt;
}

std::optional<std::string> idioma_preferido() {
  auto env = [](const char* nome) -> std::optional<std::string> {
    const char* v = std::getenv(nome);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  return idioma_preferido(env("LANGUAGE"), env("LC_ALL"), env("LC_MESSAGES"), env("LANG"));
}

Idioma Idioma::do_sistema(const std::optional<std::string>& language,
                          const std::optional<std::string>& lc_all,
                          const std::optional<std::string>& lc_messages,
                          const std::optional<std::string>& lang) {
  const auto tag = idioma_preferido(language, lc_all, lc_messages, lang);
  return tag ? de_tag(*tag) : Idioma(pt);
}

Idioma Idioma::do_sistema() {
  const auto tag = idioma_preferido();
  return tag ? de_tag(*tag) : Idioma(pt);
}

Idioma atual() noexcept {
  return Idioma(static_cast<Idioma::Valor>(g_atual.load(std::memory_order_relaxed)));
}

void definir(Idioma idioma) noexcept {
  g_atual.store(static_cast<std::uint8_t>(static_cast<Idioma::Valor>(idioma)), std::memory_order_relaxed);
}

std::string t(std::string_view pt, std::string_view en) {
  return std::string(atual() == Idioma::en ? en : pt);
}

}  // namespace zn
