# bash completion for zn-usage

# Options of each command; a new command adds its line here.
_zn_usage_opcoes() {
  case $1 in
    status) echo "--cached --json --format --refresh --notify --due --providers --interval --db --help" ;;
    ingest) echo "--db --help" ;;
    history) echo "--providers --window --days --json --interval --db --help" ;;
    report) echo "daily weekly monthly project model window --since --until --tz --providers --breakdown --order --week-start --json --cached --db --help" ;;
    *) echo "--help --version --db" ;;
  esac
}
_zn_usage_comandos="status ingest history report"

_zn_usage() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local comando="" palavra
  for palavra in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    case " $_zn_usage_comandos " in
      *" $palavra "*) comando=$palavra; break ;;
    esac
  done
  COMPREPLY=()
  case $prev in
    --db)
      local IFS=$'\n'
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null
      return ;;
    --format)
      COMPREPLY=($(compgen -W "waybar i3blocks polybar tmux plain" -- "$cur"))
      return ;;
    --providers)
      # A comma-separated list: complete the last name. Reports go by the
      # logs the tokens come from.
      local antes="" nomes="claude codex antigravity"
      [[ $comando == report ]] && nomes="claude codex opencode"
      [[ $cur == *,* ]] && antes=${cur%,*},
      COMPREPLY=($(compgen -P "$antes" -W "$nomes" -- "${cur##*,}"))
      compopt -o nospace 2>/dev/null
      return ;;
    --window)
      COMPREPLY=($(compgen -W "5h semanal" -- "$cur"))
      return ;;
    --order)
      COMPREPLY=($(compgen -W "asc desc" -- "$cur"))
      return ;;
    --week-start)
      COMPREPLY=($(compgen -W "monday tuesday wednesday thursday friday saturday sunday" -- "$cur"))
      return ;;
    --interval | --days | --since | --until | --tz)
      return ;;
  esac
  if [[ -z $comando && $cur != -* ]]; then
    COMPREPLY=($(compgen -W "$_zn_usage_comandos" -- "$cur"))
  else
    COMPREPLY=($(compgen -W "$(_zn_usage_opcoes "$comando")" -- "$cur"))
  fi
}
complete -F _zn_usage zn-usage
