// Regular expressions for the screen parsers, on PCRE2 with Unicode-aware
// classes (\d, \w and \s match every script, as the screens may).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace zn {

// The groups of one match, as views into the subject (which must outlive
// them). Offsets are bytes.
class Achado {
 public:
  // Group `n` (0 is the whole match); none when it took no part in the match
  // or the pattern has no such group.
  std::optional<std::string_view> grupo(std::size_t n) const {
    return n < grupos_.size() ? grupos_[n] : std::nullopt;
  }

 private:
  friend class Padrao;
  std::vector<std::optional<std::string_view>> grupos_;
};

// One pattern, compiled once. Immutable after construction, so one instance
// may serve several threads at once (every search has its own match data):
// hold it as a function-local static.
class Padrao {
 public:
  // A pattern that does not compile is a programming error: it is reported
  // on standard error and never matches.
  explicit Padrao(std::string_view expressao) noexcept;
  ~Padrao();
  Padrao(const Padrao&) = delete;
  Padrao& operator=(const Padrao&) = delete;

  // The first match in `texto`, or none. Any bytes are accepted: invalid
  // UTF-8 never matches a character class but does not stop the search.
  std::optional<Achado> procurar(std::string_view texto) const;
  bool casa(std::string_view texto) const { return procurar(texto).has_value(); }

 private:
  struct Liberar {
    void operator()(pcre2_real_code_8* codigo) const noexcept;
  };
  std::unique_ptr<pcre2_real_code_8, Liberar> codigo_;
};

}  // namespace zn
