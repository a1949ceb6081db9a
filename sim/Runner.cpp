// The runner's script interpreter (to come).
