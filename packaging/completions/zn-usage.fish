# fish completion for zn-usage. A new command adds its name to the list and
# lines of its own for its options.
set -l comandos status ingest

complete -c zn-usage -f
complete -c zn-usage -n "not __fish_seen_subcommand_from $comandos" -a status -d 'The usage windows of every provider'
complete -c zn-usage -n "not __fish_seen_subcommand_from $comandos" -a ingest -d 'Read the local logs into the token table'
complete -c zn-usage -n "not __fish_seen_subcommand_from $comandos" -l version -d 'The version and the database in use'
complete -c zn-usage -s h -l help -d 'Show the help'
complete -c zn-usage -l db -r -F -d 'The database'

complete -c zn-usage -n '__fish_seen_subcommand_from status' -l cached -d 'Show what is stored; read no provider'
complete -c zn-usage -n '__fish_seen_subcommand_from status' -l json -d 'One JSON document'
complete -c zn-usage -n '__fish_seen_subcommand_from status' -l format -x -a 'waybar i3blocks polybar tmux plain' -d 'One line for a status bar'
complete -c zn-usage -n '__fish_seen_subcommand_from status' -l refresh -d 'With --format: refresh first'
complete -c zn-usage -n '__fish_seen_subcommand_from status' -l notify -d 'Post a notification per new alert'
complete -c zn-usage -n '__fish_seen_subcommand_from status' -l due -d 'Refresh only once per saved interval'
complete -c zn-usage -n '__fish_seen_subcommand_from status' -l providers -x -a '(__fish_complete_list , "printf \'%s\n\' claude codex antigravity")' -d 'Providers to read'
complete -c zn-usage -n '__fish_seen_subcommand_from status' -l interval -x -d 'Refresh interval in minutes'
