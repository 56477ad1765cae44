// The period report: the cuts of days, weeks or months in the report's zone,
// one pass of the store's sums over them, and the rows built from the sums.
#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>

#include "internos.hpp"
#include "zn/idioma.hpp"

namespace zn {
namespace {

namespace ch = std::chrono;
using relatorio_interno::Acumulado;
using relatorio_interno::Cortes;

// Years 1 to 9999 of the proleptic Gregorian calendar in Unix milliseconds; every stored instant
// is clamped into this range before it becomes a local day.
constexpr std::int64_t kPrimeiroMs = -62'135'596'800'000;  // 0001-01-01
constexpr std::int64_t kUltimoMs = 253'402'300'799'999;    // 9999-12-31, last millisecond

// locate_zone throws for a name it does not know; here that becomes a null pointer, so callers
// test for null instead of catching.
const date::time_zone* zona_chamada(std::string_view nome) noexcept {
  try {
    return date::locate_zone(nome);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// No validation here: a year_month_day can hold an impossible date such as 2024-02-30, and only
// its ok() tells.
date::year_month_day ymd(const Data& d) {
  return {date::year{d.ano}, date::month{d.mes}, date::day{d.dia}};
}

Data data_de(date::year_month_day d) {
  return {static_cast<int>(d.year()), static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day())};
}

// The first instant of a local day: midnight, or the end of the gap when a
// change of offset skips midnight.
std::int64_t inicio_do_dia(const date::time_zone& z, date::local_days dia) {
  // choose::earliest also settles a midnight that happens twice, when clocks go back, by taking
  // its first occurrence; without a choice, to_sys would throw in both cases.
  return ch::duration_cast<ch::milliseconds>(z.to_sys(dia, date::choose::earliest).time_since_epoch())
      .count();
}

// floor, not truncation, so instants before 1970 land on their own day: -1 ms in UTC is
// 1969-12-31, not 1970-01-01.
date::local_days dia_local(const date::time_zone& z, std::int64_t ms) {
  const date::sys_time<ch::milliseconds> t{ch::milliseconds{ms}};
  return date::floor<date::days>(z.to_local(t));
}

date::local_days primeiro_dia(date::local_days dia, Agrupamento a, unsigned inicio_semana) {
  if (a == Agrupamento::semanal) {
    const date::weekday s{dia};
    // Weekday subtraction wraps into 0 to 6 days: with inicio_semana 1 (Monday, as Sunday is 0)
    // and a Wednesday, the difference is 2 days and the result is the Monday before.
    return dia - (s - date::weekday{inicio_semana});
  }
  if (a == Agrupamento::mensal) {
    const date::year_month_day d{dia};
    return date::local_days{d.year() / d.month() / 1};
  }
  return dia;
}

date::local_days seguinte(date::local_days dia, Agrupamento a) {
  if (a == Agrupamento::semanal) return dia + date::days{7};
  if (a == Agrupamento::mensal) {
    const date::year_month_day d{dia};
    // The arithmetic is on year and month only, then day 1, so a short month never overflows:
    // March follows February whatever its length.
    return date::local_days{(d.year() / d.month() + date::months{1}) / 1};
  }
  return dia + date::days{1};
}

Cortes cortar(const date::time_zone& z, date::local_days de, date::local_days ate, Agrupamento a,
              unsigned inicio_semana) {
  Cortes c;
  // The first period is the one holding `de`, whose start may fall before `de`; periods go on
  // while their first day is at most `ate`. Index i of instantes and dias is the same period, and
  // a sum's periodo refers to that index.
  for (date::local_days d = primeiro_dia(de, a, inicio_semana); d <= ate; d = seguinte(d, a)) {
    c.instantes.push_back(inicio_do_dia(z, d));
    c.dias.push_back(data_de(date::year_month_day{d}));
  }
  return c;
}

std::string chave_de(const Data& d, Agrupamento a) {
  char buf[32];
  if (a == Agrupamento::mensal) {
    // Months are keyed like "2024-05"; days and weeks by their first day, like "2024-05-06".
    std::snprintf(buf, sizeof buf, "%04d-%02u", d.ano, d.mes);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", d.ano, d.mes, d.dia);
  }
  return buf;
}

bool por_tempo(Agrupamento a) {
  return a == Agrupamento::diario || a == Agrupamento::semanal || a == Agrupamento::mensal;
}

}  // namespace

std::optional<Data> data_de_texto(std::string_view texto) {
  // Only exactly YYYY-MM-DD in ASCII digits; "2024-02-30" has the right shape but fails ok() and
  // gives none.
  if (texto.size() != 10 || texto[4] != '-' || texto[7] != '-') return std::nullopt;
  int partes[3] = {};
  const std::size_t inicios[3] = {0, 5, 8};
  const std::size_t tamanhos[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i) {
    for (std::size_t k = 0; k < tamanhos[i]; ++k) {
      const char c = texto[inicios[i] + k];
      if (c < '0' || c > '9') return std::nullopt;
      partes[i] = partes[i] * 10 + (c - '0');
    }
  }
  const Data d{partes[0], static_cast<unsigned>(partes[1]), static_cast<unsigned>(partes[2])};
  if (!ymd(d).ok()) return std::nullopt;
  return d;
}

std::string data_texto(const Data& d) {
  return chave_de(d, Agrupamento::diario);
}

std::string fuso_local() {
  if (const char* tz = std::getenv("TZ"); tz && *tz) {
    // POSIX allows a leading colon in TZ, which is dropped; a value naming no known zone is
    // ignored and the system's zone is used, else "UTC".
    const std::string_view nome = *tz == ':' ? tz + 1 : tz;
    if (zona_chamada(nome)) return std::string(nome);
  }
  try {
    return std::string(date::current_zone()->name());
  } catch (const std::exception&) {
    return "UTC";
  }
}

Resultado<Relatorio> relatorio_tokens(Store& banco, const PedidoRelatorio& p) {
  Relatorio r;
  r.fuso = p.fuso.empty() ? fuso_local() : p.fuso;
  const date::time_zone* z = zona_chamada(r.fuso);
  // Zone, date order and weekday are all checked before the store is read.
  if (!z) return Erro{t("fuso horário desconhecido: ", "unknown time zone: ") + r.fuso, {}, 0};
  if (p.desde && p.ate && *p.desde > *p.ate) {
    return Erro{t("a data inicial vem depois da final", "the start date is after the end date"), {}, 0};
  }
  if (p.inicio_semana > 6) return Erro{t("dia da semana inválido", "invalid weekday"), {}, 0};

  const auto extremos = banco.tokens_extremos();
  if (!extremos) return extremos.erro();
  // A store with no rows gives an empty report that still carries its zone.
  if (!*extremos) return r;
  // Times outside years 1 to 9999 come only from broken rows; they are
  // kept out of the calendar arithmetic.
  const auto no_calendario = [](std::int64_t ms) { return std::clamp(ms, kPrimeiroMs, kUltimoMs); };
  // An end that was not asked for comes from the earliest or latest stored instant, so the cuts
  // span just the data.
  const date::local_days de =
      p.desde ? date::local_days{ymd(*p.desde)} : dia_local(*z, no_calendario((*extremos)->first));
  const date::local_days ate =
      p.ate ? date::local_days{ymd(*p.ate)} : dia_local(*z, no_calendario((*extremos)->second));

  ConsultaSomas q;
  q.fontes = p.fontes;
  q.por_pasta = p.agrupamento == Agrupamento::projeto;
  // A bound only where one was asked for: the whole history reads faster in
  // table order than through the index.
  if (p.desde) q.inicio = inicio_do_dia(*z, de);
  // The end is inclusive: the last millisecond before the day after `ate` starts.
  if (p.ate) q.fim = inicio_do_dia(*z, ate + date::days{1}) - 1;
  Cortes cortes;
  if (por_tempo(p.agrupamento)) {
    cortes = cortar(*z, de, ate, p.agrupamento, p.inicio_semana);
    q.cortes = cortes.instantes;
  }
  const auto somas = banco.tokens_somados(q);
  if (!somas) return somas.erro();
  auto precos = banco.precos();
  if (!precos) return precos.erro();

  // Both maps keep their order, period index and key text respectively, so rows come out ascending
  // and decrescente only reverses them.
  std::map<std::size_t, Acumulado> por_periodo;
  std::map<std::string, Acumulado> por_chave;
  Acumulado total;
  for (const SomaTokens& g : *somas) {
    total.somar(g, *precos, false);
    if (por_tempo(p.agrupamento)) {
      por_periodo[g.periodo].somar(g, *precos, p.detalhar);
    } else if (p.agrupamento == Agrupamento::projeto) {
      por_chave[g.cwd].somar(g, *precos, p.detalhar);
    } else {
      // Grouping by model never asks for per-model detail: the row already is one model.
      por_chave[g.modelo].somar(g, *precos, false);
    }
  }
  for (const auto& [i, a] : por_periodo) {
    if (i >= cortes.dias.size()) continue;  // no row falls outside the cuts
    const Data& dia = cortes.dias[i];
    r.linhas.push_back(a.linha(chave_de(dia, p.agrupamento), dia));
  }
  for (const auto& [chave, a] : por_chave)
    r.linhas.push_back(a.linha(chave, std::nullopt));
  if (p.decrescente) std::reverse(r.linhas.begin(), r.linhas.end());
  // The total sums every group whatever the grouping, so its sem_preco lists every unpriced model
  // in the report.
  r.total = total.linha("", std::nullopt);
  r.sem_preco = r.total.sem_preco;
  return r;
}

}  // namespace zn
