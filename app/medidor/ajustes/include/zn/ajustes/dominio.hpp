// A settings domain: a typed key-value store kept in one JSON file. Values
// keep their type (Boolean, integer, floating-point number, list of texts),
// so a reader can tell a value of the wrong type and treat it as absent.
// Keys it does not know and values of other shapes are kept as they are.
//
// Not thread-safe: one owner, one thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zn/resultado.hpp"

namespace zn::ajustes {

class Dominio {
 public:
  // Reads `arquivo`. A missing file is an empty domain that does not exist
  // yet. A file that cannot be read or is not a JSON object reads as empty;
  // erroDeLeitura() says why, and gravar() keeps that file aside before it
  // writes, so nothing stored is lost.
  static Dominio abrir(std::filesystem::path arquivo);

  Dominio(Dominio&&) noexcept;
  Dominio& operator=(Dominio&&) noexcept;
  ~Dominio();

  const std::filesystem::path& arquivo() const;
  // The file was there when the domain was opened.
  bool existe() const;
  const std::optional<std::string>& erroDeLeitura() const;
  // Something was set or removed since it was opened or last written.
  bool alterado() const;

  // Any value at all under `chave`.
  bool tem(std::string_view chave) const;
  // Each of these is none when the key is absent or holds another type.
  std::optional<bool> booleano(std::string_view chave) const;
  // Any finite number, integer or not.
  std::optional<double> numero(std::string_view chave) const;
  // Integers only; values past the signed 64-bit range saturate.
  std::optional<std::int64_t> inteiro(std::string_view chave) const;
  // A list whose every element is a text.
  std::optional<std::vector<std::string>> textos(std::string_view chave) const;

  void definirBooleano(std::string_view chave, bool valor);
  // A value that is not finite cannot be stored and removes the key.
  void definirNumero(std::string_view chave, double valor);
  void definirInteiro(std::string_view chave, std::int64_t valor);
  void definirTextos(std::string_view chave, const std::vector<std::string>& valor);
  // Copies the value under `chave` in `outro`, whatever its type; false when
  // `outro` has none.
  bool copiar(const Dominio& outro, std::string_view chave);
  // False when there was nothing to remove.
  bool remover(std::string_view chave);

  // Writes the whole domain: a temporary file beside it, flushed, then
  // renamed over it, so a reader sees the old file or the new one and never
  // a part. Creates the folder when missing.
  Resultado<Nada> gravar();

 private:
  struct Impl;
  explicit Dominio(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zn::ajustes
