// The records and enumerations that cross the core interface. Plain values:
// equality compares every field. Enumerations start at 1 because the C
// interface passes each case as its 1-based position.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zn {

enum class Provedor : std::uint8_t { claude = 1, codex = 2, antigravity = 3 };
inline constexpr Provedor kProvedores[] = {Provedor::claude, Provedor::codex, Provedor::antigravity};

// "claude", "codex" or "antigravity".
std::string_view provedor_texto(Provedor p) noexcept;
// Exactly the three id texts, byte for byte; anything else is none.
std::optional<Provedor> provedor_de_texto(std::string_view texto) noexcept;
// "Claude", "Codex" or "Antigravity".
std::string_view provedor_nome(Provedor p) noexcept;

enum class Origem : std::uint8_t { oficial = 1, estimado = 2 };

enum class Faixa : std::uint8_t { bom = 1, atencao = 2, acima = 3 };

// How the latest attempt to read a provider ended. Only telaDesconhecida
// carries a payload: the tool's version when the screen showed one.
struct EstadoLeitura {
  enum class Caso : std::uint8_t {
    ok = 1,
    naoInstalado = 2,
    naoLogado = 3,
    telaDesconhecida = 4,
    tempoEsgotado = 5,
    pastaNaoConfiavel = 6,
  };

  Caso caso = Caso::ok;
  std::optional<std::string> versao;  // only with telaDesconhecida

  static EstadoLeitura ok() { return {Caso::ok, std::nullopt}; }
  static EstadoLeitura naoInstalado() { return {Caso::naoInstalado, std::nullopt}; }
  static EstadoLeitura naoLogado() { return {Caso::naoLogado, std::nullopt}; }
  static EstadoLeitura telaDesconhecida(std::optional<std::string> v = std::nullopt) {
    return {Caso::telaDesconhecida, std::move(v)};
  }
  static EstadoLeitura tempoEsgotado() { return {Caso::tempoEsgotado, std::nullopt}; }
  static EstadoLeitura pastaNaoConfiavel() { return {Caso::pastaNaoConfiavel, std::nullopt}; }

  bool e_ok() const noexcept { return caso == Caso::ok; }
  bool operator==(const EstadoLeitura&) const = default;
};

// "ok", "naoInstalado", ... (the case names, for reports and logs).
std::string_view estado_texto(EstadoLeitura::Caso c) noexcept;
std::string_view origem_texto(Origem o) noexcept;
std::string_view faixa_texto(Faixa f) noexcept;

// One usage window of one provider.
struct Janela {
  std::string id;      // "5h", "semanal", "semanal:{grupo}", ...
  std::string rotulo;  // Portuguese base label as the reader built it
  double usado_pct = 0;
  std::optional<std::int64_t> reinicia_em;
  std::uint32_t duracao_min = 0;
  Origem origem = Origem::oficial;

  bool operator==(const Janela&) const = default;
};

// One provider's reading as shown.
struct Leitura {
  Provedor provedor = Provedor::claude;
  std::vector<Janela> janelas;
  std::int64_t lido_em = 0;
  EstadoLeitura estado;
  bool desatualizada = false;

  bool operator==(const Leitura&) const = default;
};

// What the menu bar shows.
struct Icone {
  std::optional<std::string> texto;
  Faixa faixa = Faixa::bom;

  bool operator==(const Icone&) const = default;
};

// One alert to deliver; the first four fields identify it.
struct Aviso {
  Provedor provedor = Provedor::claude;
  std::string janela;
  std::string limite;  // "80", "95", "ritmada" or "5h-95"
  std::optional<std::int64_t> reinicia_em;
  std::string texto;

  bool operator==(const Aviso&) const = default;
};

// The preferences the shell pushes; the core has no defaults of its own.
struct Prefs {
  std::optional<double> semanal80;
  std::optional<double> semanal95;
  std::optional<double> ritmada;
  std::optional<double> cinco_h;
  std::uint32_t intervalo_min = 0;
  std::vector<Provedor> provedores;

  bool operator==(const Prefs&) const = default;
};

// Summary of one token ingestion.
struct ResumoIngestao {
  std::uint32_t novos = 0;
  std::uint32_t arquivos = 0;
  std::vector<std::string> erros;

  bool operator==(const ResumoIngestao&) const = default;
};

}  // namespace zn
