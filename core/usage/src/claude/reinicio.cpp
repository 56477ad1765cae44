// Reset instants of the Claude screen: a wall-clock time, with or without a
// date, in a named IANA zone, turned into Unix seconds.
#include <date/tz.h>

#include <chrono>
#include <exception>

#include "../regex/padrao.hpp"
#include "../telas/linhas.hpp"
#include "zn/usage/telas.hpp"

namespace zn {
namespace {

namespace ch = std::chrono;

// A dated reset more than this far behind now belongs to the next year.
constexpr std::int64_t kVoltaDoAno = 15'552'000;  // 180 days
constexpr std::int64_t kDia = 86'400;
// Years 0001 to 9999: well inside what the calendar arithmetic represents.
constexpr std::int64_t kPrimeiroInstante = -62'135'596'800;
constexpr std::int64_t kUltimoInstante = 253'402'300'799;

// The tool has drawn a dated reset as "Dec 15 at 7:53am" and, later, as
// "Dec 15, 7:53am", with the year added when it is not the current one:
// "Jan 22, 2027, 4:25am".
// Groups: 1 month, 2 day, 3 year, 4 hour, 5 minutes, 6 am/pm, 7 zone.
const Padrao& padrao_reinicio() {
  static const Padrao p(
      R"(Resets (?:(\w{3}) (\d{1,2})(?:, (\d{4}))?(?: at|,) )?(\d{1,2})(?::(\d{2}))?(am|pm) \(([^)]+)\))");
  return p;
}

// The zone of that exact name; date throws for an unknown one (and when the
// system has no zone database at all).
const date::time_zone* zona_chamada(std::string_view nome) noexcept {
  try {
    return date::locate_zone(nome);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// The one instant that shows `local` in `zona`; none when that local time is
// skipped or repeated there by a change of offset.
std::optional<std::int64_t> instante_unico(const date::time_zone& zona, date::local_seconds local) {
  const date::local_info info = zona.get_info(local);
  if (info.result != date::local_info::unique) return std::nullopt;
  return (local.time_since_epoch() - info.first.offset).count();
}

struct Hora {
  ch::hours hora;
  ch::minutes minutos;
};

// A date drawn without its year is in the current year, or the next one
// when that is more than 180 days past; a year drawn is taken as it is.
std::optional<std::int64_t> com_data(const date::time_zone& zona, std::int64_t agora,
                                     date::local_seconds local_agora, unsigned mes, unsigned dia,
                                     std::optional<unsigned> ano_escrito, Hora h) {
  const auto em = [&](date::year ano) -> std::optional<std::int64_t> {
    const date::year_month_day data{ano, date::month{mes}, date::day{dia}};
    if (!data.ok()) return std::nullopt;
    return instante_unico(zona, date::local_days{data} + h.hora + h.minutos);
  };
  if (ano_escrito) return em(date::year{static_cast<int>(*ano_escrito)});
  const date::year ano = date::year_month_day{date::floor<date::days>(local_agora)}.year();
  const auto este_ano = em(ano);
  if (!este_ano) return std::nullopt;
  if (agora - *este_ano > kVoltaDoAno) return em(ano + date::years{1});
  return este_ano;
}

std::optional<std::int64_t> so_hora(const date::time_zone& zona, std::int64_t agora,
                                    date::local_seconds local_agora, Hora h) {
  const auto hoje = instante_unico(zona, date::floor<date::days>(local_agora) + h.hora + h.minutos);
  if (!hoje) return std::nullopt;
  // A day later in seconds, not the same wall-clock time: across a change of
  // offset the two differ by the change.
  return *hoje > agora ? *hoje : *hoje + kDia;
}

}  // namespace

std::optional<unsigned> mes_abrev_para_numero(std::string_view texto) noexcept {
  static constexpr std::string_view kMeses[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                "jul", "aug", "sep", "oct", "nov", "dec"};
  if (texto.size() != 3) return std::nullopt;
  const auto minuscula = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (unsigned m = 0; m < 12; ++m) {
    const std::string_view nome = kMeses[m];
    if (minuscula(texto[0]) == nome[0] && minuscula(texto[1]) == nome[1] && minuscula(texto[2]) == nome[2])
      return m + 1;
  }
  return std::nullopt;
}

std::optional<std::int64_t> reinicio_claude(std::string_view linha, std::int64_t agora,
                                            std::string_view zona) {
  const auto achado = padrao_reinicio().procurar(linha);
  if (!achado) return std::nullopt;
  if (agora < kPrimeiroInstante || agora > kUltimoInstante) return std::nullopt;

  const date::time_zone* tz = zona_chamada(*achado->grupo(7));
  if (!tz) tz = zona_chamada(zona);
  if (!tz) return std::nullopt;

  const auto hora = numero_ascii<unsigned>(*achado->grupo(4));
  const auto minutos = achado->grupo(5) ? numero_ascii<unsigned>(*achado->grupo(5)) : 0u;
  if (!hora || !minutos || *minutos > 59) return std::nullopt;
  // Twelve am is midnight and twelve pm is noon.
  const Hora h{ch::hours{*hora % 12 + (*achado->grupo(6) == "pm" ? 12 : 0)}, ch::minutes{*minutos}};

  try {
    const date::local_seconds local_agora = tz->to_local(date::sys_seconds{ch::seconds{agora}});
    if (!achado->grupo(1)) return so_hora(*tz, agora, local_agora, h);
    const auto mes = mes_abrev_para_numero(*achado->grupo(1));
    const auto dia = numero_ascii<unsigned>(*achado->grupo(2));
    if (!mes || !dia) return std::nullopt;
    std::optional<unsigned> ano;
    if (achado->grupo(3)) {
      ano = numero_ascii<unsigned>(*achado->grupo(3));
      if (!ano) return std::nullopt;
    }
    return com_data(*tz, agora, local_agora, *mes, *dia, ano, h);
  } catch (const std::exception&) {
    // date reads a zone's rules on first use and throws if that fails.
    return std::nullopt;
  }
}

}  // namespace zn
