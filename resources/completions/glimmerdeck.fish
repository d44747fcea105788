# fish completion for glimmerdeck

set -l commands render compose pack inspect set add list remove

complete -c glimmerdeck -f
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -s h -l help -d 'Print a summary of the options and commands'
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -s V -l version -d 'Print the name and version'
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -l window -d 'Play in an ordinary window instead of on the desktop'
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -l document -r -F -d 'Scene document to play'
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -l stats -d 'Print frames per second, CPU per frame and peak memory'
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -l backend -x -a "x11 wayland" -d 'Display system to play on'
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -l layer -x -a "background bottom" -d 'Wayland layer of the scene'
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -l pause -d 'Pause the running player and hide it'
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -l resume -d 'Resume the running player'
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -l quit -d 'End the running player'
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -l settings -d "Open the running player's settings dialog"
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -a "(__fish_complete_suffix .kvr)" -d 'Scene to preview'

complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -a render -d 'Play a scene headless and write its frames as PNG files'
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -a compose -d 'Build a scene document from a JSON description'
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -a pack -d 'Write a copy of this player that carries another scene'
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -a inspect -d 'Print the tree of a scene document'
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -a set -d "Make a scene document or wallpaper executable the desktop's wallpaper"
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -a add -d 'Add scene documents or wallpaper executables to your scene library'
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -a list -d 'List your scene library'
complete -c glimmerdeck -n "not __fish_seen_subcommand_from $commands" -a remove -d 'Remove a scene from your scene library'

complete -c glimmerdeck -n "__fish_seen_subcommand_from $commands" -s h -l help -d 'Print a summary of the command'

complete -c glimmerdeck -n "__fish_seen_subcommand_from render" -l document -r -F -d 'Scene document to play'
complete -c glimmerdeck -n "__fish_seen_subcommand_from render" -l size -x -d 'Frame size, WIDTHxHEIGHT'
complete -c glimmerdeck -n "__fish_seen_subcommand_from render" -l seconds -x -d 'Seconds of playback'
complete -c glimmerdeck -n "__fish_seen_subcommand_from render" -l start -x -d 'Scene time of the first frame, in seconds'
complete -c glimmerdeck -n "__fish_seen_subcommand_from render" -l fps -x -d 'Frames per second'
complete -c glimmerdeck -n "__fish_seen_subcommand_from render" -l out -x -a "(__fish_complete_directories)" -d 'Directory for the frames'
complete -c glimmerdeck -n "__fish_seen_subcommand_from render" -l position -x -a "0\t'stretch' 1\t'fit' 2\t'fill'" -d 'Picture position'

complete -c glimmerdeck -n "__fish_seen_subcommand_from compose" -s o -l output -r -F -d 'Scene document to write'
complete -c glimmerdeck -n "__fish_seen_subcommand_from compose" -a "(__fish_complete_suffix .json)" -d 'JSON scene description'
complete -c glimmerdeck -n "__fish_seen_subcommand_from pack" -s o -l output -r -F -d 'The new player'
complete -c glimmerdeck -n "__fish_seen_subcommand_from pack" -a "(__fish_complete_suffix .kvr)" -d 'Scene document to carry'
complete -c glimmerdeck -n "__fish_seen_subcommand_from inspect" -F -d 'Scene document to read'
complete -c glimmerdeck -n "__fish_seen_subcommand_from set" -F -d 'Scene document or wallpaper executable'
complete -c glimmerdeck -n "__fish_seen_subcommand_from set" -l monitor -x -a "(xrandr --listmonitors 2>/dev/null | string match -rg '^\\s*\\d+: [+*]*(\\S+)')" -d 'Only for this monitor'
complete -c glimmerdeck -n "__fish_seen_subcommand_from add" -F -d 'Scene document or wallpaper executable'
complete -c glimmerdeck -n "__fish_seen_subcommand_from remove" -a "(path change-extension '' (path basename (set -q XDG_DATA_HOME; and echo \$XDG_DATA_HOME; or echo ~/.local/share)/glimmerdeck/scenes/*.kvr))" -d 'Scene in your library'
