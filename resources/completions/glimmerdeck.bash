# bash completion for glimmerdeck

_glimmerdeck() {
    local cur prev words cword
    _init_completion || return

    local command="" word
    for word in "${words[@]:1:cword-1}"; do
        case $word in
            render | compose | pack | inspect | set | add | list | remove)
                command=$word
                break
                ;;
        esac
    done

    case $prev in
        --document)
            _filedir
            return
            ;;
        --out)
            _filedir -d
            return
            ;;
        -o | --output)
            [[ $command == compose ]] && _filedir kvr || _filedir
            return
            ;;
        --position)
            COMPREPLY=($(compgen -W '0 1 2' -- "$cur"))
            return
            ;;
        --backend)
            COMPREPLY=($(compgen -W 'x11 wayland' -- "$cur"))
            return
            ;;
        --layer)
            COMPREPLY=($(compgen -W 'background bottom' -- "$cur"))
            return
            ;;
        --size | --seconds | --start | --fps)
            return
            ;;
    esac

    case $command in
        render)
            COMPREPLY=($(compgen -W '--document --size --seconds --start --fps --out --position --help' -- "$cur"))
            ;;
        compose)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '-o --output --help' -- "$cur"))
            else
                _filedir json
            fi
            ;;
        pack)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '-o --output --help' -- "$cur"))
            else
                _filedir kvr
            fi
            ;;
        set)
            if [[ $prev == --monitor ]]; then
                local monitors=$(xrandr --listmonitors 2> /dev/null | awk 'NR > 1 { sub(/^[+*]+/, "", $2); print $2 }')
                COMPREPLY=($(compgen -W "$monitors" -- "$cur"))
            elif [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '--monitor --help' -- "$cur"))
            else
                _filedir
            fi
            ;;
        inspect | add)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '--help' -- "$cur"))
            else
                _filedir
            fi
            ;;
        list)
            COMPREPLY=($(compgen -W '--help' -- "$cur"))
            ;;
        remove)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '--help' -- "$cur"))
            else
                local scenes=${XDG_DATA_HOME:-$HOME/.local/share}/glimmerdeck/scenes file names=()
                for file in "$scenes"/*.kvr; do
                    [[ -f $file ]] && names+=("$(basename "$file" .kvr)")
                done
                COMPREPLY=($(compgen -W '${names[@]}' -- "$cur"))
            fi
            ;;
        *)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '--window --document --stats --backend --layer --pause --resume --quit --settings
                    --version -V --help -h' -- "$cur"))
            else
                COMPREPLY=($(compgen -W 'render compose pack inspect set add list remove' -- "$cur"))
                _filedir kvr
            fi
            ;;
    esac
} &&
    complete -F _glimmerdeck glimmerdeck
