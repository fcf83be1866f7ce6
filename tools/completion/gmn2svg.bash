# bash completion of gmn2svg: its options and GUIDO files.
_gmn2svg() {
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}
    case $previous in
    -o | --output)
        COMPREPLY=($(compgen -d -- "$current"))
        return
        ;;
    --list)
        COMPREPLY=($(compgen -f -- "$current"))
        return
        ;;
    --pages | --thumbnail | -j | --jobs)
        return
        ;;
    esac
    if [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W "-o --output --pages --png --pdf --thumbnail -j --jobs --list -h --help --version" -- "$current"))
    else
        COMPREPLY=($(compgen -f -X '!*.gmn' -- "$current") $(compgen -d -- "$current"))
    fi
}
complete -o filenames -F _gmn2svg gmn2svg
