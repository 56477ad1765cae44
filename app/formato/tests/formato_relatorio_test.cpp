// Numbers, money and dates of the usage reports.
#include "zn/formato/relatorio.hpp"

#include <gtest/gtest.h>

#include "../../../core/usage/tests/apoio/com_idioma.hpp"

namespace zn::formato {
namespace {

// The English block is scoped so that the ComIdioma guard restores the language before the
// Portuguese checks run. dolares rounds to cents: 1234.565 becomes "$1,234.57", and -0.001 rounds
// to zero with no sign.
TEST(FormatoRelatorio, ThousandsAndMoneyInEachLanguage) {
  {
    teste::ComIdioma en(Idioma::en);
    EXPECT_EQ(milhares(0), "0");
    EXPECT_EQ(milhares(999), "999");
    EXPECT_EQ(milhares(1000), "1,000");
    EXPECT_EQ(milhares(1234567), "1,234,567");
    EXPECT_EQ(milhares(-1234567), "-1,234,567");
    EXPECT_EQ(dolares(1234.565), "$1,234.57");
    EXPECT_EQ(dolares(0.004), "$0.00");
    EXPECT_EQ(dolares(-0.5), "-$0.50");
    EXPECT_EQ(dolares(-0.001), "$0.00") << "no minus sign on a figure that rounds to zero";
  }
  // Portuguese swaps the separators: '.' groups the thousands and ',' marks the cents.
  teste::ComIdioma pt(Idioma::pt);
  EXPECT_EQ(milhares(1234567), "1.234.567");
  EXPECT_EQ(dolares(1234.5), "$1.234,50");
}

// ordem_de_data derives the order and the separator from the locale's date pattern. A pattern with
// no single separator, or any C or POSIX locale, gives the default OrdemData, which is ISO.
TEST(FormatoRelatorio, DateOrderFollowsTheLocale) {
  using O = OrdemData::Ordem;
  const struct {
    const char* d_fmt;
    const char* locale;
    OrdemData ordem;
  } casos[] = {
      {"%d/%m/%Y", "pt_BR.UTF-8", {O::dia_mes_ano, '/'}},
      {"%m/%d/%Y", "en_US.UTF-8", {O::mes_dia_ano, '/'}},
      {"%d.%m.%Y", "de_DE.UTF-8", {O::dia_mes_ano, '.'}},
      {"%Y-%m-%d", "sv_SE.UTF-8", {O::iso, '-'}},
      {"%Y年%m月%d日", "ja_JP.UTF-8", {}},  // no separator we can reuse: ISO
      {"%D", "en_US", {O::mes_dia_ano, '/'}},
      {"%m/%d/%y", "C", {}},  // the C locale's own order says nothing about the user
      {"%m/%d/%y", "C.UTF-8", {}},
      {"%m/%d/%y", "POSIX", {}},
  };
  // SCOPED_TRACE tags each failure with the pattern and locale that produced it.
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.d_fmt) + " " + c.locale);
    EXPECT_EQ(ordem_de_data(c.d_fmt, c.locale), c.ordem);
  }
  // Day and month are zero-padded to two digits. The default OrdemData writes year-month-day with
  // '-'.
  const Data d{2026, 3, 9};
  EXPECT_EQ(data(d, {O::dia_mes_ano, '/'}), "09/03/2026");
  EXPECT_EQ(data(d, {O::mes_dia_ano, '/'}), "03/09/2026");
  EXPECT_EQ(data(d, {}), "2026-03-09");
  EXPECT_EQ(mes(d, {O::dia_mes_ano, '.'}), "03.2026");
  EXPECT_EQ(mes(d, {}), "2026-03");
}

}  // namespace
}  // namespace zn::formato
