# bash completion of kelvane-host: its options and score files.
_kelvane_host() {
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}
    case $previous in
    -o | --output | --plugin)
        COMPREPLY=($(compgen -f -- "$current"))
        return
        ;;
    --font-size | --dy)
        return
        ;;
    esac
    if [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W "--beaming --no-beaming --comments --no-comments --staff-numbers --no-staff-numbers --debug-info --no-debug-info --line-breaks --no-line-breaks --lyrics --no-lyrics --font-size --dy --about --cancel --show-dialog -o --output --force --cancel-save --interactive --then --plugin -q --quiet -v --verbose -h --help --version" -- "$current"))
    else
        COMPREPLY=($(compgen -f -X '!*.@(musicxml|xml|mxl|json)' -- "$current") $(compgen -d -- "$current"))
    fi
}
complete -o filenames -F _kelvane_host kelvane-host
