// The popup's views of readings: the summary card of the all-providers tab,
// and a provider's reading with one block per usage window. Built anew from
// the values they are given; colours resolved against `paleta`.
#pragma once

#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "zn/usage/tipos.hpp"

namespace zn::views {

// The provider's name and worst weekly window, its status message, a bar
// and a line of label, pace and outdated mark. Clicking it runs `aoClicar`.
QWidget* resumoView(const Leitura& leitura, std::int64_t agora, const QPalette& paleta,
                    std::function<void()> aoClicar);

// A window's label, badge or outdated mark, estimated tag and percentage,
// its bar, the reset time and, for weekly windows, the pace and the
// exhaustion time.
QWidget* janelaView(const Janela& janela, std::int64_t agora, bool desatualizada, const QPalette& paleta);

// Adds to `coluna` the reading's message, the "Open in Terminal" button of a
// folder-trust problem (running `abrirTerminal`) and one janelaView per
// window in the reading's order.
void leituraView(QVBoxLayout* coluna, const Leitura& leitura, std::int64_t agora, const QPalette& paleta,
                 std::function<void()> abrirTerminal);

}  // namespace zn::views
