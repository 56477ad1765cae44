// Test fixtures: a temporary home folder, files in it, a clock the test moves.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

namespace zn::teste {

// A fresh folder under the system's temporary folder, removed on destruction.
class PastaTemporaria {
 public:
  PastaTemporaria() {
    std::random_device rd;
    caminho_ = std::filesystem::temp_directory_path() /
               ("zn_teste_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(caminho_);
  }
  ~PastaTemporaria() {
    std::error_code ec;
    std::filesystem::permissions(caminho_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(caminho_, ec);
  }
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;

  const std::filesystem::path& caminho() const { return caminho_; }
  std::filesystem::path operator/(const std::string& rel) const { return caminho_ / rel; }

 private:
  std::filesystem::path caminho_;
};

// Sets an environment variable for the lifetime of the object.
class VariavelTemporaria {
 public:
  VariavelTemporaria(const char* nome, const std::optional<std::string>& valor) : nome_(nome) {
    if (const char* v = std::getenv(nome)) antigo_ = v;
    definir(valor);
  }
  ~VariavelTemporaria() { definir(antigo_); }
  VariavelTemporaria(const VariavelTemporaria&) = delete;
  VariavelTemporaria& operator=(const VariavelTemporaria&) = delete;

  // A new value (nullopt removes the variable); the old one still comes back
  // at the end.
  void definir(const std::optional<std::string>& valor) {
    if (valor) {
      ::setenv(nome_.c_str(), valor->c_str(), 1);
    } else {
      ::unsetenv(nome_.c_str());
    }
  }

 private:
  std::string nome_;
  std::optional<std::string> antigo_;
};

inline void escrever_arquivo(const std::filesystem::path& p, const std::string& conteudo) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << conteudo;
}

inline std::string ler_arquivo(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A Codex log line carrying the given windows (resets in seconds).
inline std::string linha_codex(double pct5h, std::int64_t reinicia5h, double pct7d, std::int64_t reinicia7d,
                               const std::string& plano = "plus") {
  auto janela = [](double pct, std::int64_t reinicia, int minutos) {
    return "{\"used_percent\":" + std::to_string(pct) + ",\"window_minutes\":" + std::to_string(minutos) +
           ",\"resets_at\":" + std::to_string(reinicia) + "}";
  };
  return "{\"timestamp\":\"2026-12-01T10:00:00Z\",\"type\":\"event_msg\",\"payload\":{\"type\":\"token_"
         "count\","
         "\"rate_limits\":{\"primary\":" +
         janela(pct5h, reinicia5h, 300) + ",\"secondary\":" + janela(pct7d, reinicia7d, 10080) +
         ",\"plan_type\":\"" + plano + "\"}}}\n";
}

}  // namespace zn::teste
