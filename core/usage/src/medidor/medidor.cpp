/*
 * Runs the usage meter. Each refresh reads the configured providers in parallel: Codex from its
 * session logs, the others through a probe that runs their tool and parses its screen. The windows
 * are stored, token logs are ingested, and readings merged with stored rows are returned. A
 * provider that fails falls back to its last stored windows, marked late, and stored Claude or
 * Codex figures older than ten minutes become estimates. Shared state lives in Impl behind
 * separate mutexes, with mu_estado guarding prefs, the main database and the per-provider states.
 */
#include "zn/usage/medidor.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <variant>

#include "zn/idioma.hpp"
#include "zn/plataforma.hpp"
#include "zn/store.hpp"
#include "zn/texto.hpp"
#include "zn/usage/alertas.hpp"
#include "zn/usage/busca.hpp"
#include "zn/usage/calibracao.hpp"
#include "zn/usage/codex.hpp"
#include "zn/usage/limites.hpp"
#include "zn/usage/sonda.hpp"
#include "zn/usage/telas.hpp"
#include "zn/usage/tokens.hpp"

namespace zn {
namespace {

namespace fs = std::filesystem;

// Each probe reading may block up to this long.
constexpr std::chrono::milliseconds kTempoLimite{30'000};
constexpr std::int64_t kRetencao = 2'592'000;   // 30 days
// The allowed gap is intervalo_min × 180 s. An interval of 5 minutes allows 900 s, and an interval
// of 0 is treated as 1, allowing 180 s.
constexpr std::int64_t kFatorAtraso = 180;      // seconds per minute of interval
// A stored figure older than this is replaced by an estimate.
constexpr std::int64_t kIdadeEstimativa = 600;  // seconds

// What one provider's reading gave: its windows, or why there are none.
using Lido = std::variant<std::vector<Janela>, EstadoLeitura>;

// A provider's windows as stored, and the newest time any of them was read.
struct Armazenado {
  std::vector<Janela> janelas;
  // The largest lido_em among the provider's stored rows.
  std::int64_t lido_em = 0;
};

// Diagnostics go to stderr, each on its own line with a fixed prefix.
void diagnostico(const std::string& linha) {
  const std::string texto = "zn-usage: " + linha + "\n";
  std::fwrite(texto.data(), 1, texto.size(), stderr);
}

// substr clamps to the text's length, so a text shorter than the prefix simply compares unequal.
bool comeca_com(std::string_view texto, std::string_view prefixo) {
  return texto.substr(0, prefixo.size()) == prefixo;
}

// Each provider once, where it was first named: a list such as
// "codex,codex" must not read, show and alert a provider twice.
Prefs sem_repetidos(Prefs prefs) {
  // Keeps the first occurrence and the original order: "codex,claude,codex" becomes codex, claude.
  std::vector<Provedor> unicos;
  for (const Provedor p : prefs.provedores) {
    if (std::find(unicos.begin(), unicos.end(), p) == unicos.end()) unicos.push_back(p);
  }
  prefs.provedores = std::move(unicos);
  return prefs;
}

// The program a probe starts: where the provider's tool was found, else its
// bare name for the process layer to resolve.
plataforma::Comando ferramenta(Provedor p) {
  return plataforma::comando_para_executavel(localizar(programa_nome(p).value_or("")), {});
}

}  // namespace

// A clock set before the epoch reads as 0.
std::int64_t agora_do_sistema() noexcept {
  const auto s =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return s < 0 ? 0 : static_cast<std::int64_t>(s);
}

struct Medidor::Impl {
  // The state behind the `estado` lock.
  struct Estado {
    // Preferences, already deduplicated by sem_repetidos.
    Prefs prefs;
    // Empty only if neither the file nor the in-memory database could be opened; every database
    // step checks this first.
    std::optional<Store> banco;
    // The outcome of each provider's last reading, used by ultimas to mark providers late.
    std::map<Provedor, EstadoLeitura> estados;
  };

  // Folder the probes work in and where unknown screens are saved.
  fs::path pasta_sonda;
  Raizes raizes;
  // Set once in novo when the file database could not be opened, and never cleared.
  std::optional<std::string> erro_banco;
  // The injected clock; every timestamp in a round comes from one call to it.
  Relogio agora;

  mutable std::mutex mu_estado;
  Estado estado;

  std::mutex mu_sondas;
  // Only Claude and Antigravity get probes; Codex is read from its logs.
  std::map<Provedor, std::shared_ptr<Sonda>> sondas;

  std::mutex mu_nao_instalados;
  // Providers whose tool was reported missing. Readings skip them until definir_prefs clears the
  // set.
  std::set<Provedor> nao_instalados;

  std::mutex mu_banco_tokens;
  // A second connection to the same file, so token ingestion does not hold mu_estado. It is absent
  // when the in-memory fallback is used.
  std::optional<Store> banco_tokens;

  // The probes, taken under their lock, to be used after it is released.
  std::map<Provedor, std::shared_ptr<Sonda>> copia_das_sondas() {
    std::lock_guard lk(mu_sondas);
    return sondas;
  }

  Lido ler(Provedor p, std::int64_t agora_s);
  // Every provider at once, each on a thread of its own, so that a tool
  // that hangs does not hold back the others; in the order given.
  std::vector<std::pair<Provedor, Lido>> ler_todos(const std::vector<Provedor>& provedores,
                                                   std::int64_t agora_s);
  Lido ler_codex(std::int64_t agora_s);
  Lido ler_sonda(Provedor p, std::int64_t agora_s);
  void marcar_nao_instalado(Provedor p);
  void guardar_tela(Provedor p, const std::string& texto) const;
  void ingerir_tokens_da_rodada();
  // Requires mu_estado.
  std::map<Provedor, Armazenado> reconstruir(std::int64_t agora_s);
  // The estimate that replaces a stored figure too old to show as it is;
  // requires mu_estado.
  std::optional<double> estimar_se_velha(Provedor p, const std::string& janela, std::int64_t lido_em,
                                         std::int64_t agora_s);
  // How long readings may be apart before the meter counts as not running.
  std::int64_t limite_atraso() const {
    // Example: intervalo_min 5 gives 5 × 180 = 900 s.
    return std::max<std::int64_t>(estado.prefs.intervalo_min, 1) * kFatorAtraso;
  }
  std::vector<Leitura> ultimas();
};

Medidor::Medidor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Medidor::~Medidor() = default;

// Uses the system clock.
std::shared_ptr<Medidor> Medidor::novo(const std::string& db, const std::string& pasta_sonda, Prefs prefs) {
  return novo(db, pasta_sonda, std::move(prefs), agora_do_sistema);
}

std::shared_ptr<Medidor> Medidor::novo(const std::string& db, const std::string& pasta_sonda, Prefs prefs,
                                       Relogio agora) {
  plataforma::ajustar_limites();

  auto impl = std::make_unique<Impl>();
  impl->agora = std::move(agora);
  const fs::path caminho = expandir(db);
  impl->pasta_sonda = expandir(pasta_sonda);

  // The Codex sessions folder serves both the rate limits and the tokens.
  impl->raizes = Raizes::padrao();

  std::error_code ec;
  // The parent folder is created so the file can be; a failure here is ignored and surfaces
  // through Store::open.
  if (caminho.has_parent_path()) fs::create_directories(caminho.parent_path(), ec);

  const std::string caminho_txt = caminho_texto(caminho);
  if (auto aberto = Store::open(caminho_txt)) {
    impl->estado.banco = std::move(aberto).valor();
    // If the second open fails, ingestion falls back to the main connection under mu_estado.
    if (auto segundo = Store::open(caminho_txt)) impl->banco_tokens = std::move(segundo).valor();
  } else {
    const std::string erro = aberto.erro().texto();
    impl->erro_banco = t("não consegui abrir ", "could not open ") + caminho_txt + ": " + erro;
    diagnostico("não consegui abrir " + caminho_txt + ": " + erro + "; usando banco em memória");
    // The in-memory fallback keeps the meter running without history across runs.
    if (auto memoria = Store::open_in_memory()) impl->estado.banco = std::move(memoria).valor();
  }

  impl->sondas[Provedor::claude] =
      Sonda::nova_com_rotulo(Provedor::claude, ferramenta(Provedor::claude), impl->pasta_sonda, "claude");
  impl->sondas[Provedor::antigravity] = Sonda::nova_com_rotulo(
      Provedor::antigravity, ferramenta(Provedor::antigravity), impl->pasta_sonda, "antigravity");

  // Deduplicated so a repeated provider is read, shown and alerted only once.
  impl->estado.prefs = sem_repetidos(std::move(prefs));
  return std::shared_ptr<Medidor>(new Medidor(std::move(impl)));
}

std::vector<Leitura> Medidor::atualizar() {
  Impl& m = *impl_;
  std::vector<Provedor> provedores;
  {
    // Prefs are copied under the lock and it is released, so the slow readings run without holding
    // it.
    std::lock_guard lk(m.mu_estado);
    provedores = m.estado.prefs.provedores;
  }
  const std::int64_t agora = m.agora();

  std::vector<std::pair<Provedor, Lido>> lidos = m.ler_todos(provedores, agora);

  // Rows are written only for providers that returned windows; a failed provider keeps its earlier
  // rows.
  std::vector<UsoLinha> linhas;
  for (const auto& [p, lido] : lidos) {
    if (const auto* janelas = std::get_if<std::vector<Janela>>(&lido)) {
      for (const Janela& j : *janelas) {
        linhas.push_back(UsoLinha{std::string(provedor_texto(p)), j.id, j.rotulo, j.usado_pct, j.reinicia_em,
                                  j.duracao_min, agora});
      }
    }
  }
  {
    std::lock_guard lk(m.mu_estado);
    // Write results are ignored. Pruning drops rows read more than 30 days before now.
    if (m.estado.banco) {
      (void)m.estado.banco->uso_gravar(linhas);
      (void)m.estado.banco->uso_podar(agora - kRetencao);
    }
  }

  // Runs outside mu_estado; it takes its own locks.
  m.ingerir_tokens_da_rodada();

  std::lock_guard lk(m.mu_estado);
  // Rebuilt after this round's writes, so a failed provider shows its latest stored windows.
  auto armazenado = m.reconstruir(agora);
  std::vector<Leitura> leituras;
  leituras.reserve(lidos.size());
  for (auto& [p, lido] : lidos) {
    if (auto* janelas = std::get_if<std::vector<Janela>>(&lido)) {
      m.estado.estados[p] = EstadoLeitura::ok();
      Leitura l{p, std::move(*janelas), agora, EstadoLeitura::ok(), false};
      if (p == Provedor::claude) {
        // Per-model weekly windows the screen no longer shows stay until they reset.
        const auto it = armazenado.find(p);
        if (it != armazenado.end()) {
          const std::vector<Janela> lidas = l.janelas;
          for (const Janela& j : it->second.janelas) {
            const bool ja_lida =
                std::any_of(lidas.begin(), lidas.end(), [&](const Janela& x) { return x.id == j.id; });
            // Example: a stored "semanal:opus" window whose reset is still ahead and that this
            // screen lacks is appended, keeping its stored figure.
            if (comeca_com(j.id, "semanal:") && j.reinicia_em && *j.reinicia_em > agora && !ja_lida) {
              l.janelas.push_back(j);
            }
          }
        }
      }
      leituras.push_back(std::move(l));
    } else {
      // The failure is recorded, and the stored windows are shown with their own read time and
      // marked late. With nothing stored, the windows are empty and the read time is now.
      const EstadoLeitura estado = std::get<EstadoLeitura>(lido);
      m.estado.estados[p] = estado;
      const auto it = armazenado.find(p);
      Leitura l{p, {}, agora, estado, true};
      if (it != armazenado.end()) {
        l.janelas = it->second.janelas;
        l.lido_em = it->second.lido_em;
      }
      leituras.push_back(std::move(l));
    }
  }
  return leituras;
}

// Results come back in the order of `provedores` because the futures are collected by index; get()
// rethrows any exception a reading raised.
std::vector<std::pair<Provedor, Lido>> Medidor::Impl::ler_todos(const std::vector<Provedor>& provedores,
                                                                std::int64_t agora_s) {
  // The futures of std::async wait for their threads when destroyed, so an
  // exception in one reading cannot leave another running behind.
  std::vector<std::future<Lido>> pendentes;
  pendentes.reserve(provedores.size());
  for (const Provedor p : provedores)
    pendentes.push_back(std::async(std::launch::async, [this, p, agora_s] { return ler(p, agora_s); }));
  std::vector<std::pair<Provedor, Lido>> lidos;
  lidos.reserve(provedores.size());
  for (std::size_t i = 0; i < provedores.size(); ++i)
    lidos.emplace_back(provedores[i], pendentes[i].get());
  return lidos;
}

Lido Medidor::Impl::ler(Provedor p, std::int64_t agora_s) {
  if (p == Provedor::codex) return ler_codex(agora_s);
  return ler_sonda(p, agora_s);
}

// Runs on a reader thread and takes mu_estado only to save the plan. It always returns windows,
// possibly none, never a failure state.
Lido Medidor::Impl::ler_codex(std::int64_t agora_s) {
  LeituraCodex lido = ler_codex_com_plano(raizes.codex, agora_s);
  if (lido.plano) {
    std::lock_guard lk(mu_estado);
    if (estado.banco) (void)estado.banco->uso_plano_salvar("codex", *lido.plano, agora_s);
  }
  return std::move(lido.leitura.janelas);
}

void Medidor::Impl::marcar_nao_instalado(Provedor p) {
  std::lock_guard lk(mu_nao_instalados);
  nao_instalados.insert(p);
}

Lido Medidor::Impl::ler_sonda(Provedor p, std::int64_t agora_s) {
  {
    std::lock_guard lk(mu_nao_instalados);
    // A tool known to be missing is not started again each round.
    if (nao_instalados.count(p)) return EstadoLeitura::naoInstalado();
  }
  std::shared_ptr<Sonda> sonda;
  {
    std::lock_guard lk(mu_sondas);
    const auto it = sondas.find(p);
    if (it != sondas.end()) sonda = it->second;
  }
  if (!sonda) {
    marcar_nao_instalado(p);
    return EstadoLeitura::naoInstalado();
  }

  // Blocks up to kTempoLimite.
  LeituraSonda tela = sonda->ler(kTempoLimite);
  if (auto* estado_sonda = std::get_if<EstadoLeitura>(&tela)) {
    // Only a missing tool is remembered; other failures are retried next round.
    if (estado_sonda->caso == EstadoLeitura::Caso::naoInstalado) marcar_nao_instalado(p);
    return *estado_sonda;
  }
  const std::string& texto = std::get<std::string>(tela);
  ResultadoTela resultado =
      p == Provedor::antigravity ? parse_antigravity(texto, agora_s) : parse_claude(texto, agora_s, "UTC");
  if (const auto* estado_tela = std::get_if<EstadoLeitura>(&resultado)) {
    // Only screens of an unknown shape are saved, for later inspection.
    if (estado_tela->caso == EstadoLeitura::Caso::telaDesconhecida) guardar_tela(p, texto);
    return *estado_tela;
  }
  return std::get<std::vector<Janela>>(std::move(resultado));
}

void Medidor::Impl::guardar_tela(Provedor p, const std::string& texto) const {
  // A Claude screen containing "% used" is saved under a "-parcial" name.
  const bool parcial = p == Provedor::claude && texto.find("% used") != std::string::npos;
  const std::string nome =
      "ultima-tela-" + std::string(provedor_texto(p)) + (parcial ? "-parcial" : "") + ".txt";
  std::error_code ec;
  fs::create_directories(pasta_sonda, ec);
  // Written beside and renamed over, so a reader never sees half a screen.
  const fs::path destino = pasta_sonda / nome;
  fs::path temporario = destino;
  temporario += ".tmp";
  {
    std::ofstream f(temporario, std::ios::binary | std::ios::trunc);
    // If the temporary file cannot be opened, the screen is simply not saved.
    if (!f) return;
    f.write(texto.data(), static_cast<std::streamsize>(texto.size()));
    if (!f.flush()) {
      f.close();
      fs::remove(temporario, ec);
      return;
    }
  }
  fs::rename(temporario, destino, ec);
  // If the rename fails, the temporary file is removed rather than left behind.
  if (ec) fs::remove(temporario, ec);
}

// Locks are taken as mu_banco_tokens, then mu_estado, and only when the second connection is
// missing.
void Medidor::Impl::ingerir_tokens_da_rodada() {
  ResumoIngestao resumo;
  {
    std::lock_guard lk_tokens(mu_banco_tokens);
    if (banco_tokens) {
      resumo = ingerir(*banco_tokens, raizes);
    } else {
      std::lock_guard lk_estado(mu_estado);
      if (estado.banco) resumo = ingerir(*estado.banco, raizes);
    }
  }
  // Ingestion errors are only reported on stderr.
  for (const std::string& erro : resumo.erros)
    diagnostico("ingestão de tokens: " + erro);
}

// Caller holds mu_estado. Builds each provider's windows from the database's latest rows, skipping
// rows whose provider text is unknown. lido_em keeps the newest read time.
std::map<Provedor, Armazenado> Medidor::Impl::reconstruir(std::int64_t agora_s) {
  std::map<Provedor, Armazenado> r;
  if (!estado.banco) return r;
  auto linhas = estado.banco->uso_ultimas();
  if (!linhas) return r;
  for (UsoLinha& u : linhas.valor()) {
    const std::optional<Provedor> p = provedor_de_texto(u.provedor);
    if (!p) continue;
    Janela j{std::move(u.janela), std::move(u.rotulo), u.usado_pct,
             u.reinicia_em,       u.duracao_min,       Origem::oficial};
    if (const auto estimado = estimar_se_velha(*p, j.id, u.lido_em, agora_s)) {
      j.usado_pct = *estimado;
      j.origem = Origem::estimado;
    }
    auto [it, novo] = r.try_emplace(*p);
    it->second.janelas.push_back(std::move(j));
    if (novo || u.lido_em > it->second.lido_em) it->second.lido_em = u.lido_em;
  }
  return r;
}

// Caller holds mu_estado and has checked that banco is set. Only Claude and Codex are estimated.
// Example: a row read at 1000 and checked at 1700 is 700 s old, over 600, so it is estimated.
std::optional<double> Medidor::Impl::estimar_se_velha(Provedor p, const std::string& janela,
                                                      std::int64_t lido_em, std::int64_t agora_s) {
  if ((p != Provedor::claude && p != Provedor::codex) ||
      subtrair_saturado(agora_s, lido_em) <= kIdadeEstimativa) {
    return std::nullopt;
  }
  return estimativa(*estado.banco, p, janela, agora_s);
}

// Providers are listed in prefs order. One with no stored rows but a recorded state shows empty
// windows at now; one with neither is left out.
std::vector<Leitura> Medidor::Impl::ultimas() {
  const std::int64_t agora_s = agora();
  std::lock_guard lk(mu_estado);
  const std::int64_t limite = limite_atraso();
  auto armazenado = reconstruir(agora_s);
  std::vector<Leitura> leituras;
  for (const Provedor p : estado.prefs.provedores) {
    const auto guardado = armazenado.find(p);
    const auto ultimo = estado.estados.find(p);
    if (guardado != armazenado.end()) {
      const EstadoLeitura e = ultimo != estado.estados.end() ? ultimo->second : EstadoLeitura::ok();
      const std::int64_t lido_em = guardado->second.lido_em;
      // Example: with a limit of 900 s, a row read 1000 s ago is late even when the last reading
      // succeeded.
      const bool atrasada = !e.e_ok() || subtrair_saturado(agora_s, lido_em) > limite;
      leituras.push_back(Leitura{p, guardado->second.janelas, lido_em, e, atrasada});
    } else if (ultimo != estado.estados.end()) {
      leituras.push_back(Leitura{p, {}, agora_s, ultimo->second, !ultimo->second.e_ok()});
    }
  }
  return leituras;
}

std::vector<Leitura> Medidor::ultimas() {
  return impl_->ultimas();
}

// A start in the future gives nothing. Series follow the prefs order, one per stored window, and
// stretches split where readings are more than limite_atraso apart.
std::vector<SerieUso> Medidor::historico(std::int64_t desde, std::optional<Provedor> provedor) {
  Impl& m = *impl_;
  const std::int64_t agora_s = m.agora();
  if (desde > agora_s) return {};
  std::lock_guard lk(m.mu_estado);
  if (!m.estado.banco) return {};
  const std::int64_t lacuna = m.limite_atraso();
  auto ultimas = m.estado.banco->uso_ultimas();
  if (!ultimas) return {};
  std::vector<SerieUso> series;
  for (const Provedor p : m.estado.prefs.provedores) {
    if (provedor && p != *provedor) continue;
    for (const UsoLinha& u : ultimas.valor()) {
      if (u.provedor != provedor_texto(p)) continue;
      auto leituras = m.estado.banco->uso_historico(u.provedor, u.janela, desde);
      if (!leituras) continue;
      SerieUso serie{p, u.janela, u.rotulo, u.duracao_min, {}, {}};
      preencher_serie(serie, leituras.valor(), desde, agora_s, lacuna);
      if (const auto estimado = m.estimar_se_velha(p, u.janela, u.lido_em, agora_s)) {
        // The estimate, placed at now, joins the last stretch when it is within the gap; otherwise
        // it starts a stretch of its own.
        const bool junto = !serie.trechos.empty() && agora_s - serie.trechos.back().back().quando <= lacuna;
        if (!junto) serie.trechos.emplace_back();
        serie.trechos.back().push_back({agora_s, *estimado, Origem::estimado});
      }
      // Windows with no points in range are left out.
      if (!serie.trechos.empty()) series.push_back(std::move(serie));
    }
  }
  return series;
}

std::vector<LinhaRelatorio> Medidor::tokens_por_dia(Provedor provedor, unsigned dias) {
  const auto fonte = fonte_de_tokens(provedor);
  if (!fonte || dias == 0) return {};
  PedidoRelatorio pedido;
  pedido.fuso = fuso_local();
  const auto hoje = data_em(impl_->agora(), pedido.fuso);
  if (!hoje) return {};
  // The range includes today: with dias 7 and today D, it runs from D−6 to D.
  pedido.desde = somar_dias(*hoje, 1 - static_cast<int>(dias));
  pedido.ate = *hoje;
  pedido.fontes = {*fonte};
  // The main connection: the ingestion's may be held through a long first
  // run, and this is asked for on the shell's main thread.
  std::lock_guard lk(impl_->mu_estado);
  if (!impl_->estado.banco) return {};
  auto r = relatorio_tokens(*impl_->estado.banco, pedido);
  if (!r) return {};
  return std::move(r->linhas);
}

// ultimas takes its own lock and reads the clock itself.
Icone Medidor::icone() {
  const std::vector<Leitura> leituras = impl_->ultimas();
  return icone_de(leituras, impl_->agora());
}

std::vector<Aviso> Medidor::avisos_novos() {
  Impl& m = *impl_;
  const std::int64_t agora = m.agora();
  // Called before locking, because ultimas takes mu_estado and std::mutex is not recursive.
  const std::vector<Leitura> leituras = m.ultimas();
  std::lock_guard lk(m.mu_estado);
  if (!m.estado.banco) return {};
  std::vector<Aviso> enviados;
  if (auto gravados = m.estado.banco->uso_avisos()) {
    for (AvisoGravado& g : gravados.valor()) {
      if (const auto p = provedor_de_texto(g.provedor)) {
        enviados.push_back(Aviso{*p, std::move(g.janela), std::move(g.limite), g.reinicia_em, {}});
      }
    }
  }
  // Alerts already recorded are passed in so alertas can skip them. Each new alert is then
  // recorded, so it is not sent again.
  std::vector<Aviso> novos = alertas(leituras, m.estado.prefs, enviados, agora);
  for (const Aviso& a : novos) {
    (void)m.estado.banco->uso_marcar_aviso(std::string(provedor_texto(a.provedor)), a.janela, a.limite,
                                           a.reinicia_em, agora);
  }
  return novos;
}

void Medidor::definir_prefs(Prefs prefs) {
  {
    std::lock_guard lk(impl_->mu_estado);
    impl_->estado.prefs = sem_repetidos(std::move(prefs));
  }
  // A tool installed since it was last looked for (into a folder off PATH,
  // such as ~/.local/bin) is found again before its mark is cleared.
  for (const auto& [p, s] : impl_->copia_das_sondas())
    s->definir_programa(ferramenta(p));
  std::lock_guard lk(impl_->mu_nao_instalados);
  // Cleared after the programs are re-resolved, so the next round retries each tool.
  impl_->nao_instalados.clear();
}

std::optional<std::string> Medidor::erro_banco() const {
  return impl_->erro_banco;
}

void Medidor::encerrar() {
  // Probes are copied first, so their shutdown runs without mu_sondas held.
  for (const auto& [p, s] : impl_->copia_das_sondas())
    s->encerrar();
}

}  // namespace zn
