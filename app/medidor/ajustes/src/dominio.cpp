#include "zn/ajustes/dominio.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "zn/texto.hpp"

namespace zn::ajustes {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The detail line is strerror's text, and the code is the errno value itself.
Erro erro_do_sistema(std::string mensagem, int codigo) {
  return Erro{std::move(mensagem), {std::strerror(codigo)}, codigo};
}

// A temporary file beside its destination, removed unless it was renamed
// over the destination.
class Temporario {
 public:
  // mkostemp replaces the trailing XXXXXX in nome_ in place and creates the file with O_CLOEXEC.
  // Its errno is saved because substituir reports it later.
  explicit Temporario(const fs::path& destino) : destino_(destino), nome_(destino.native() + ".XXXXXX") {
    fd_ = ::mkostemp(nome_.data(), O_CLOEXEC);
    erro_ = fd_ < 0 ? errno : 0;
    criado_ = fd_ >= 0;
  }
  // If any step fails, the partial temporary file is deleted and the destination is left as it
  // was.
  ~Temporario() {
    if (fd_ >= 0) ::close(fd_);
    if (criado_ && !renomeado_) ::unlink(nome_.c_str());
  }
  Temporario(const Temporario&) = delete;
  Temporario& operator=(const Temporario&) = delete;

  // Writes `texto`, flushes it to disk and renames the file over the
  // destination; the errno of the step that failed, or 0.
  int substituir(const std::string& texto) {
    // When creation failed, the saved errno is the result.
    if (!criado_) return erro_;
    const char* p = texto.data();
    std::size_t falta = texto.size();
    // write may write fewer bytes than asked, or be interrupted by a signal, so the loop continues
    // until every byte is written.
    while (falta > 0) {
      const ssize_t n = ::write(fd_, p, falta);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      p += n;
      falta -= static_cast<std::size_t>(n);
    }
    // The data reaches the disk before the rename makes it visible under the real name.
    if (::fsync(fd_) != 0) return errno;
    const int fd = fd_;
    // fd_ is cleared before close, so the destructor never closes the descriptor a second time,
    // even when close fails.
    fd_ = -1;
    if (::close(fd) != 0) return errno;
    // Both names are in the same folder, so the rename replaces the destination in one step.
    if (::rename(nome_.c_str(), destino_.c_str()) != 0) return errno;
    renomeado_ = true;
    return 0;
  }

 private:
  fs::path destino_;
  std::string nome_;
  int fd_ = -1;
  int erro_ = 0;
  bool criado_ = false;
  bool renomeado_ = false;
};

}  // namespace

struct Dominio::Impl {
  fs::path arquivo;
  Json valores = Json::object();
  bool existe = false;
  std::optional<std::string> erro;
  // The unreadable file has been moved aside (or there is none any more).
  bool guardado = false;
  bool alterado = false;

  // Returns null when the key is absent, so each getter can treat absent and wrongly typed values
  // alike.
  const Json* achar(std::string_view chave) const {
    const auto it = valores.find(chave);
    return it == valores.end() ? nullptr : &*it;
  }
  // operator[] inserts the key or replaces its value, whatever type it held before.
  void definir(std::string_view chave, Json valor) {
    valores[std::string(chave)] = std::move(valor);
    alterado = true;
  }
};

Dominio::Dominio(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Dominio::Dominio(Dominio&&) noexcept = default;
Dominio& Dominio::operator=(Dominio&&) noexcept = default;
Dominio::~Dominio() = default;

Dominio Dominio::abrir(fs::path arquivo) {
  auto impl = std::make_unique<Impl>();
  impl->arquivo = std::move(arquivo);
  std::error_code ec;
  // If exists fails, the file is treated as missing, and the domain opens empty with no error.
  impl->existe = fs::exists(impl->arquivo, ec);
  if (!impl->existe) return Dominio(std::move(impl));

  std::ifstream f(impl->arquivo, std::ios::binary);
  std::string texto(std::istreambuf_iterator<char>(f), {});
  // Any stream failure other than reaching the end is an error, and the values stay an empty
  // object.
  if (!f.good() && !f.eof()) {
    impl->erro = "não consegui ler " + caminho_texto(impl->arquivo);
    return Dominio(std::move(impl));
  }
  try {
    // Valid JSON that is not an object, such as an array, is also an error; parse errors are
    // caught and their text is kept.
    Json lido = Json::parse(texto);
    if (lido.is_object()) {
      impl->valores = std::move(lido);
    } else {
      impl->erro = caminho_texto(impl->arquivo) + " não guarda um objeto JSON";
    }
  } catch (const Json::exception& e) {
    impl->erro = caminho_texto(impl->arquivo) + ": " + e.what();
  }
  return Dominio(std::move(impl));
}

const fs::path& Dominio::arquivo() const {
  return impl_->arquivo;
}
bool Dominio::existe() const {
  return impl_->existe;
}
const std::optional<std::string>& Dominio::erroDeLeitura() const {
  return impl_->erro;
}
bool Dominio::alterado() const {
  return impl_->alterado;
}

bool Dominio::tem(std::string_view chave) const {
  return impl_->achar(chave) != nullptr;
}

std::optional<bool> Dominio::booleano(std::string_view chave) const {
  const Json* v = impl_->achar(chave);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

// Integers count too and are converted to double. Infinity and NaN read as absent.
std::optional<double> Dominio::numero(std::string_view chave) const {
  const Json* v = impl_->achar(chave);
  if (!v || !v->is_number()) return std::nullopt;
  const double d = v->get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

// Floating-point values are rejected. An unsigned value above INT64_MAX saturates:
// 18446744073709551615 reads as 9223372036854775807.
std::optional<std::int64_t> Dominio::inteiro(std::string_view chave) const {
  const Json* v = impl_->achar(chave);
  if (!v || !v->is_number_integer()) return std::nullopt;
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(u > kMax ? kMax : u);
  }
  return v->get<std::int64_t>();
}

// One element that is not a text makes the whole list absent. An empty array reads as an empty
// list.
std::optional<std::vector<std::string>> Dominio::textos(std::string_view chave) const {
  const Json* v = impl_->achar(chave);
  if (!v || !v->is_array()) return std::nullopt;
  std::vector<std::string> r;
  for (const Json& e : *v) {
    if (!e.is_string()) return std::nullopt;
    r.push_back(e.get<std::string>());
  }
  return r;
}

void Dominio::definirBooleano(std::string_view chave, bool valor) {
  impl_->definir(chave, valor);
}

// A value that is not finite removes the key instead. The domain is marked changed only if the key
// existed.
void Dominio::definirNumero(std::string_view chave, double valor) {
  if (!std::isfinite(valor)) {
    remover(chave);
    return;
  }
  impl_->definir(chave, valor);
}

void Dominio::definirInteiro(std::string_view chave, std::int64_t valor) {
  impl_->definir(chave, valor);
}

void Dominio::definirTextos(std::string_view chave, const std::vector<std::string>& valor) {
  impl_->definir(chave, valor);
}

// The stored JSON value is copied as it is, without a type check.
bool Dominio::copiar(const Dominio& outro, std::string_view chave) {
  const Json* v = outro.impl_->achar(chave);
  if (!v) return false;
  impl_->definir(chave, *v);
  return true;
}

bool Dominio::remover(std::string_view chave) {
  const auto it = impl_->valores.find(chave);
  if (it == impl_->valores.end()) return false;
  impl_->valores.erase(it);
  impl_->alterado = true;
  return true;
}

Resultado<Nada> Dominio::gravar() {
  const fs::path& arquivo = impl_->arquivo;
  std::error_code ec;
  // A missing folder is created first, and a failure here stops the write before anything else.
  if (arquivo.has_parent_path()) {
    fs::create_directories(arquivo.parent_path(), ec);
    if (ec)
      return Erro{"não consegui criar " + caminho_texto(arquivo.parent_path()), {ec.message()}, ec.value()};
  }
  // ENOENT means the unreadable file is already gone, so there is nothing to keep and the move
  // counts as done.
  if (impl_->erro && !impl_->guardado) {
    // What could not be read is kept for the user instead of being replaced.
    if (::rename(arquivo.c_str(), (arquivo.native() + ".ilegivel").c_str()) != 0 && errno != ENOENT) {
      return erro_do_sistema("não consegui guardar " + caminho_texto(arquivo) + " à parte", errno);
    }
    impl_->guardado = true;
  }
  // The output is indented by two spaces. Invalid UTF-8 in stored texts is replaced rather than
  // thrown on.
  const std::string texto = impl_->valores.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  Temporario tmp(arquivo);
  if (const int e = tmp.substituir(texto))
    return erro_do_sistema("não consegui gravar " + caminho_texto(arquivo), e);
  // These flags are reset only after a successful write, so after a failure alterado() still
  // reports unsaved changes.
  impl_->existe = true;
  impl_->alterado = false;
  return Nada{};
}

}  // namespace zn::ajustes
