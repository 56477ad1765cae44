// Failure as a value: every fallible operation of the core returns a
// Resultado<T> holding either its value or an Erro. Nothing here throws.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zn {

// An error: the message of the operation that failed, the chain of causes
// beneath it (outermost first) and the underlying numeric code (SQLite result
// code or errno; 0 when there is none).
struct Erro {
  std::string mensagem;
  std::vector<std::string> causas;
  int codigo = 0;

  // The message followed by each cause, separated by ": ".
  std::string texto() const {
    std::string t = mensagem;
    for (const auto& c : causas) {
      t += ": ";
      t += c;
    }
    return t;
  }

  bool operator==(const Erro&) const = default;
};

// Value of operations that succeed with nothing to return.
struct Nada {
  bool operator==(const Nada&) const = default;
};

template <class T>
class [[nodiscard]] Resultado {
 public:
  Resultado(T valor) : v_(std::move(valor)) {}
  Resultado(Erro erro) : v_(std::move(erro)) {}

  bool ok() const noexcept { return v_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  // Preconditions: ok() for valor(), !ok() for erro().
  T& valor() & {
    assert(ok());
    return std::get<0>(v_);
  }
  const T& valor() const& {
    assert(ok());
    return std::get<0>(v_);
  }
  T&& valor() && {
    assert(ok());
    return std::get<0>(std::move(v_));
  }
  const Erro& erro() const {
    assert(!ok());
    return std::get<1>(v_);
  }

  T* operator->() { return &valor(); }
  const T* operator->() const { return &valor(); }
  T& operator*() & { return valor(); }
  const T& operator*() const& { return valor(); }

  template <class U>
  T valor_ou(U&& alternativa) const& {
    return ok() ? std::get<0>(v_) : static_cast<T>(std::forward<U>(alternativa));
  }

 private:
  std::variant<T, Erro> v_;
};

}  // namespace zn
