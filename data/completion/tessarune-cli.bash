# bash completion for tessarune-cli
# Installed as share/bash-completion/completions/tessarune-cli, or sourced by hand:
#   source data/completion/tessarune-cli.bash

_tessarune_cli()
{
    local cur prev words cword
    _init_completion || return

    local commands="convert measure build-table trim render"
    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local command=${words[1]}
    local pictures='@(bmp|BMP|jpg|JPG|jpeg|JPEG|png|PNG|gif|GIF|webp|WEBP|tif|TIF|tiff|TIFF|pbm|PBM|pgm|PGM|ppm|PPM|pnm|PNM)'
    case $prev in
        --set)
            _filedir '@(dll|DLL)'
            return
            ;;
        -o)
            _filedir
            return
            ;;
        --outdir)
            _filedir -d
            return
            ;;
        --encoding)
            COMPREPLY=($(compgen -W "sjis utf-8" -- "$cur"))
            return
            ;;
        --format)
            COMPREPLY=($(compgen -W "text html png jpg pdf" -- "$cur"))
            return
            ;;
        --pick)
            COMPREPLY=($(compgen -W "standard fine" -- "$cur"))
            return
            ;;
        --contrast)
            COMPREPLY=($(compgen -W "table full" -- "$cur"))
            return
            ;;
        --block | --columns | --rows | --width | --seed | --size | --cell | -j | --jobs | --name | --max-pixels)
            return
            ;;
    esac

    local options
    case $command in
        convert)
            options="--set --block --columns --rows --width --fit --seed --pick --invert --contrast --bold --no-auto-orient --max-pixels --encoding --ambiguous-wide --crlf --lf --format --size --cell -o
                     --outdir -f --force -u --update -r --recursive -j --jobs -q --quiet -v --verbose -h --help --version"
            ;;
        measure) options="--set --bold -h --help --version" ;;
        build-table) options="--set -o --all-cp932 --dark --bold -h --help --version" ;;
        trim) options="-o -h --help --version" ;;
        render) options="--name --bold -o -h --help --version" ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
        convert) _filedir "$pictures" ;;
        trim)
            if [[ $cword -eq 2 ]]; then
                COMPREPLY=($(compgen -W "front back" -- "$cur"))
            else
                _filedir '@(txt|TXT)'
            fi
            ;;
        build-table | render) _filedir '@(txt|TXT)' ;;
    esac
} &&
    complete -F _tessarune_cli tessarune-cli
