#!/usr/bin/env bash
# A first ingestion killed with SIGKILL at random moments loses nothing: after
# the kills, one run to the end must leave exactly the token rows and cursors
# of an ingestion that was never interrupted.
#
#   bench/ingestao/interromper.sh BENCH TREE [ROUNDS] [KILLS]
#
# BENCH is the ingestao_bench program (its --medir mode runs one ingestion of
# TREE and prints a digest of the stored rows and cursors with --resumir);
# TREE is a tree it generated, e.g. /tmp/zn_bench_ingestao/arvore-1024MB. Each
# of ROUNDS (default 10) starts from an empty database and kills up to KILLS
# (default 3) ingestions, each at a random moment of an uninterrupted run's
# duration, before the run that is let finish. Prints one line per round and
# exits 1 if any round ends with other rows or cursors than the reference.
set -euo pipefail

bench=${1:?usage: interromper.sh BENCH TREE [ROUNDS] [KILLS]}
arvore=${2:?usage: interromper.sh BENCH TREE [ROUNDS] [KILLS]}
rodadas=${3:-10}
mortes=${4:-3}

pasta=$(mktemp -d)
trap 'rm -rf "$pasta"' EXIT

# A run's figures: seconds cpu_seconds rows files errors peak_MB digest.
read -r segundos _ _ _ erros _ referencia < <("$bench" --medir="$arvore" --db="$pasta/referencia.db" --apagar --resumir)
echo "reference: ${segundos}s, digest $referencia (rows/cursors/hash), $erros errors"
ms=$(awk -v s="$segundos" 'BEGIN { printf "%d", s * 1000 + 1 }')

falhas=0
for ((r = 1; r <= rodadas; r++)); do
  db=$pasta/rodada.db
  rm -f "$db" "$db-wal" "$db-shm"
  momentos=()
  for ((k = 0; k < mortes; k++)); do
    espera=$(((RANDOM * 32768 + RANDOM) % ms))
    "$bench" --medir="$arvore" --db="$db" >/dev/null 2>&1 &
    pid=$!
    sleep "$(awk -v m="$espera" 'BEGIN { printf "%.3f", m / 1000 }')"
    if kill -9 "$pid" 2>/dev/null; then
      momentos+=("${espera}ms")
    else
      momentos+=("${espera}ms(finished)")
    fi
    wait "$pid" 2>/dev/null || true
  done
  read -r _ _ _ _ erros _ resumo < <("$bench" --medir="$arvore" --db="$db" --resumir)
  if [[ $resumo == "$referencia" && $erros == 0 ]]; then
    veredito=identical
  else
    veredito="DIFFERENT ($resumo, $erros errors)"
    falhas=$((falhas + 1))
  fi
  echo "round $r: killed at ${momentos[*]}; after a full run: $veredito"
done
echo "$((rodadas - falhas)) of $rodadas rounds identical to the uninterrupted run"
((falhas == 0))
