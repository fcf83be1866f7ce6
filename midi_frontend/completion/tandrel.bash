# bash completion of tandrel: the settings file, the MIDI file, the GUIDO file.
_tandrel() {
    local current=${COMP_WORDS[COMP_CWORD]}
    case $COMP_CWORD in
    1) COMPREPLY=($(compgen -f -X '!*.ini' -- "$current") $(compgen -d -- "$current")) ;;
    2) COMPREPLY=($(compgen -f -X '!*.@(mid|midi|MID)' -- "$current") $(compgen -d -- "$current")) ;;
    3) COMPREPLY=($(compgen -f -- "$current")) ;;
    esac
}
complete -o filenames -F _tandrel tandrel
