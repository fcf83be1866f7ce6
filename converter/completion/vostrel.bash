# bash completion of vostrel: its options, the conversion options, MuseData files and folders.
_vostrel() {
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD-1]}
    case $previous in
    -o | --output | --log | --score)
        COMPREPLY=($(compgen -f -- "$current"))
        return
        ;;
    --batch)
        COMPREPLY=($(compgen -d -- "$current"))
        return
        ;;
    esac
    if [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W "-o --output --log -v --verbose -q --quiet --score --batch --report --plain -h --help --version" -- "$current"))
    else
        COMPREPLY=($(compgen -W "bs bm ba bn pt+ pt- pm+ pm- s+ s- w+ w- e+ e-" -- "$current") $(compgen -f -X '!*.@(msd|MSD|md)' -- "$current") $(compgen -d -- "$current"))
    fi
}
complete -o filenames -F _vostrel vostrel
