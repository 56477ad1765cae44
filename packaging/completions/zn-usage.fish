# fish completion for zn-usage. A new command adds its name to the list and
# lines of its own for its options.
set -l comandos status ingest history report

complete -c zn-usage -f
complete -c zn-usage -n "not __fish_seen_subcommand_from $comandos" -a status -d 'The usage windows of every provider'
complete -c zn-usage -n "not __fish_seen_subcommand_from $comandos" -a ingest -d 'Read the local logs into the token table'
complete -c zn-usage -n "not __fish_seen_subcommand_from $comandos" -a history -d "Each window's stored usage over the last days"
complete -c zn-usage -n "not __fish_seen_subcommand_from $comandos" -a report -d 'Token usage and cost per period, project or model'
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

complete -c zn-usage -n '__fish_seen_subcommand_from history' -l providers -x -a '(__fish_complete_list , "printf \'%s\n\' claude codex antigravity")' -d 'Providers to draw'
complete -c zn-usage -n '__fish_seen_subcommand_from history' -l window -x -a '5h semanal' -d 'Window ids'
complete -c zn-usage -n '__fish_seen_subcommand_from history' -l days -x -d 'How many days back'
complete -c zn-usage -n '__fish_seen_subcommand_from history' -l json -d 'The points as one JSON document'
complete -c zn-usage -n '__fish_seen_subcommand_from history' -l interval -x -d 'Refresh interval in minutes'

complete -c zn-usage -n '__fish_seen_subcommand_from report' -a 'daily weekly monthly project model window' -d 'Period'
complete -c zn-usage -n '__fish_seen_subcommand_from report' -l since -x -d 'First date, YYYY-MM-DD'
complete -c zn-usage -n '__fish_seen_subcommand_from report' -l until -x -d 'Last date, YYYY-MM-DD'
complete -c zn-usage -n '__fish_seen_subcommand_from report' -l tz -x -d 'Time zone'
complete -c zn-usage -n '__fish_seen_subcommand_from report' -l providers -x -a '(__fish_complete_list , "printf \'%s\n\' claude codex opencode")' -d 'Token sources'
complete -c zn-usage -n '__fish_seen_subcommand_from report' -l breakdown -d 'One row per model under each period'
complete -c zn-usage -n '__fish_seen_subcommand_from report' -l order -x -a 'asc desc' -d 'Row order'
complete -c zn-usage -n '__fish_seen_subcommand_from report' -l week-start -x -a 'monday tuesday wednesday thursday friday saturday sunday' -d 'First day of a week'
complete -c zn-usage -n '__fish_seen_subcommand_from report' -l json -d 'One JSON document'
complete -c zn-usage -n '__fish_seen_subcommand_from report' -l cached -d 'Skip reading the logs first'
