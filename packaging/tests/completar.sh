#!/bin/sh
# Loads the completions of zn-usage in one shell and asks it to complete a
# few command lines, as a user pressing Tab would.
#   completar.sh bash|zsh|fish COMPLETIONS_DIR
# Exit status 77 (skipped) when that shell is not installed.
set -eu
shell=$1 dir=$2
command -v "$shell" >/dev/null 2>&1 || { echo "$shell is not installed: skipped"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# "line typed" and what the shell must offer for it.
cat >"$tmp/casos" <<'CASOS'
zn-usage st|status
zn-usage status --fo|--format
zn-usage status --format wa|waybar
zn-usage status --providers claude,co|claude,codex
zn-usage ingest --d|--db
zn-usage hi|history
zn-usage history --da|--days
zn-usage report we|weekly
zn-usage report --providers claude,op|claude,opencode
CASOS

case $shell in
  bash)
    bash --norc --noprofile -c '
      . "$1/zn-usage.bash"
      while IFS="|" read -r linha esperado; do
        read -ra COMP_WORDS <<<"$linha"
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _zn_usage
        echo "$linha|${COMPREPLY[*]}"
      done <"$2"' _ "$dir" "$tmp/casos" >"$tmp/obtido"
    ;;
  fish)
    fish --no-config -c '
      source $argv[1]/zn-usage.fish
      while read -d "|" linha esperado
        echo "$linha|"(complete -C "$linha" | string split -f1 \t | string join " ")
      end <$argv[2]' "$dir" "$tmp/casos" >"$tmp/obtido"
    ;;
  zsh)
    # The real line editor: each line is typed with a Tab, and a widget bound
    # to ^G writes the completed buffer.
    zsh -f -c '
      zmodload zsh/zpty
      dir=$1 casos=$2 saida=$3
      zpty -b z "zsh -f -i"
      zpty -w z "unset zle_bracketed_paste; PS1=; fpath=($dir \$fpath); autoload -Uz compinit; compinit -u -D; mostrar() { print -r -- \"\$BUFFER\" >>$saida; BUFFER= }; zle -N mostrar; bindkey \"^G\" mostrar"
      n=0
      while IFS="|" read -r linha esperado; do
        zpty -w -n z "$linha"$'"'"'\t\C-g'"'"'
        n=$((n + 1))
      done <$casos
      for i in {1..200}; do
        [[ -f $saida && $(wc -l <$saida) -ge $n ]] && break
        sleep 0.1
      done
      zpty -d z' _ "$dir" "$tmp/casos" "$tmp/buffers"
    # The buffer after Tab holds the line completed; keep its last word,
    # without the separator zsh adds after a list item (removed as one types on).
    paste -d "|" "$tmp/casos" "$tmp/buffers" | while IFS="|" read -r linha esperado buffer; do
      set -- $buffer
      eval "ultima=\${$#}"
      echo "$linha|${ultima%,}"
    done >"$tmp/obtido"
    ;;
esac

falhas=0
paste -d "|" "$tmp/casos" "$tmp/obtido" | while IFS="|" read -r linha esperado _ obtido; do
  case " $obtido " in
    *" $esperado "*) echo "ok   '$linha' -> $obtido" ;;
    *) echo "FAIL '$linha': expected '$esperado' among '$obtido'"; echo x >>"$tmp/falhas" ;;
  esac
done
[ ! -s "$tmp/falhas" ]
