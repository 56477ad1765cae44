// Placeholder until the meter lands.
#include "zn/usage/medidor.hpp"
