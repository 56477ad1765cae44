// The core interface: the meter and every exported free function.
#pragma once

#include "zn/usage/alertas.hpp"
#include "zn/usage/limites.hpp"
#include "zn/usage/medidor.hpp"
#include "zn/usage/tipos.hpp"
#include "zn/usage/tokens.hpp"
