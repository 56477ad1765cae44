// Placeholder until the C interface lands.
