# bash completion for kelvanote-cli
_kelvanote_cli() {
    local cur prev words cword
    _init_completion || return

    local commands="send list search check check-store"
    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi
    if ((cword == 2)); then
        _filedir -d
        return
    fi
    case $prev in
        --password-file)
            _filedir
            return
            ;;
        --restore)
            local store=${words[2]%/}
            COMPREPLY=($(compgen -W "$(command ls -1 -- "$store/.kelvanote-quarantine" 2>/dev/null)" -- "$cur"))
            return
            ;;
        --user | --to | --subject | --folder)
            return
            ;;
    esac
    local options
    case ${words[1]} in
        send) options="--user --to --subject --critical --read-receipt --password-file" ;;
        list) options="--user --folder --password-file" ;;
        search) options="--user --folder --password-file --" ;;
        check) options="--user --password-file" ;;
        check-store) options="--quarantine --restore" ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
}
complete -F _kelvanote_cli kelvanote-cli
