/*
 * Builds a bash completion script from the registered commands. For each command it runs the
 * command's declaration against a fresh Arguments object to learn its options and positionals. It
 * writes one tab-separated line per option name or positional into a table embedded in the script.
 * It then appends a fixed shell function that reads that table at completion time. The shell side
 * walks the words already typed to find which option still expects values and how many positionals
 * were given, then offers words, file names or option names.
 */
#include "cli/completion.h"

#include "cli/command.h"

namespace tracemont::cli {
namespace {

// The script's generic part: it reads the table of arguments (command,
// name, number of values, kind, words; one argument a line) and completes
// commands, option names, the words an option takes and files by pattern.
// A name of "@" is a positional argument; "+" values run to the next option.
constexpr const char* kCompletionFunction = R"BASH(
_tracemont_cli_files() {  # PATTERN: files matching it (any file when empty) and folders
    local restore
    restore=$(shopt -p extglob)
    shopt -s extglob
    compopt -o filenames 2>/dev/null
    if [[ -n $1 ]]; then
        COMPREPLY=($(compgen -f -X "!$1" -- "$cur") $(compgen -d -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
    eval "$restore"
}

_tracemont_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} cword=$COMP_CWORD IFS=$' \t\n'
    COMPREPLY=()
    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$_tracemont_cli_commands help --help --version --bash-completion" -- "$cur"))
        return
    fi
    local cmd=${COMP_WORDS[1]}
    if [[ $cmd == help ]]; then
        ((cword == 2)) && COMPREPLY=($(compgen -W "$_tracemont_cli_commands" -- "$cur"))
        return
    fi
    local -a names=() counts=() kinds=() words=() positional=()
    local c n a k w options="--help"
    while IFS=$'\t' read -r c n a k w; do
        [[ $c == "$cmd" ]] || continue
        if [[ $n == @ ]]; then
            positional+=("$k $w")
        else
            names+=("$n") counts+=("$a") kinds+=("$k") words+=("$w")
            options+=" $n"
        fi
    done <<<"$_tracemont_cli_table"

    # Walk the words before the cursor: which option's values are open, and
    # how many positional arguments were given.
    local i=2 j current=-1 left=0 given=0 mark=0 word
    while ((i < cword)); do
        word=${COMP_WORDS[i]}
        ((i++))
        if ((left > 0)); then
            ((left--))
            continue
        fi
        if ((left < 0)) && [[ $word != -* ]]; then
            continue
        fi
        left=0 current=-1
        if ((!mark)) && [[ $word == -- ]]; then
            mark=1
        elif ((!mark)) && [[ $word == -?* ]] && [[ ! $word =~ ^-[0-9.] ]]; then
            for j in "${!names[@]}"; do
                if [[ ${names[j]} == "$word" ]]; then
                    current=$j
                    [[ ${counts[j]} == + ]] && left=-1 || left=${counts[j]}
                fi
            done
        else
            ((given++))
        fi
    done

    if ((current >= 0 && left != 0)) && { ((left > 0)) || [[ $cur != -* ]]; }; then
        case ${kinds[current]} in
        w) COMPREPLY=($(compgen -W "${words[current]}" -- "$cur")) ;;
        f) _tracemont_cli_files "${words[current]}" ;;
        esac
        return
    fi
    if ((!mark)) && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    if ((given < ${#positional[@]})); then
        read -r k w <<<"${positional[given]}"
        case $k in
        w) COMPREPLY=($(compgen -W "$w" -- "$cur")) ;;
        f) _tracemont_cli_files "$w" ;;
        esac
    fi
}
complete -F _tracemont_cli tracemont-cli
)BASH";

// Bash's $'...' quoting of a table line.
std::string Quoted(const std::string& text) {
  // Produces bash's $'...' form so a tab inside the line survives as \t, and a backslash or single
  // quote is escaped with a backslash; for example "scale", a tab, then "--type" becomes
  // $'scale\t--type'.
  std::string out = "$'";
  for (const char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    if (c == '\t') {
      out += "\\t";
      continue;
    }
    out += c;
  }
  return out + "'";
}

// "f" and the pattern for files, "w" and the words, or "-".
std::string KindOf(const ArgumentDecl& decl) {
  // The file pattern is tested first, so a declaration with both a pattern and completion words is
  // completed as files.
  if (decl.FilePattern()) return "f\t" + *decl.FilePattern();
  if (!decl.CompletionWords().empty()) {
    std::string words;
    // Words are joined by single spaces because the shell hands the field to compgen -W, which
    // splits on whitespace.
    for (const std::string& w : decl.CompletionWords()) words += (words.empty() ? "" : " ") + w;
    return "w\t" + words;
  }
  // A kind of "-" with an empty words field matches neither the w nor the f case in the shell, so
  // nothing is offered for that argument.
  return "-\t";
}

}  // namespace

std::string BashCompletion() {
  std::string commands;
  std::string table;
  for (const Command* c : SortedCommands()) {
    commands += (commands.empty() ? "" : " ") + c->name;
    // The declaration runs only to collect its argument declarations; the CommandWork it returns
    // is discarded.
    Arguments arguments(c->name, c->summary);
    c->declare(arguments);
    for (const ArgumentDecl& decl : arguments.Decls()) {
      // Flags take 0 values; a declaration with an at-least count gets "+", which the shell reads
      // as values running up to the next word starting with "-"; otherwise the exact Count is
      // written, so a three-value option makes the shell skip three words.
      const std::string count = decl.IsFlag()              ? "0"
                                : decl.AtLeastCount() >= 0 ? "+"
                                                           : std::to_string(decl.Count());
      if (decl.IsPositional()) {
        // Positionals are written as "@" with one value, in declaration order; the shell picks the
        // entry whose position equals the number of positionals already given.
        table += "    " + Quoted(c->name + "\t@\t1\t" + KindOf(decl)) + " \\\n";
        continue;
      }
      // One table line per name, so every alias of an option completes and counts its values the
      // same way.
      for (const std::string& name : decl.Names())
        table +=
            "    " + Quoted(c->name + "\t" + name + "\t" + count + "\t" + KindOf(decl)) + " \\\n";
    }
  }
  // printf '%s\n' receives each quoted table line as its own argument and joins them with newlines
  // into _tracemont_cli_table, which the shell function reads line by line with IFS set to a tab.
  return "# bash completion for tracemont-cli                        -*- shell-script -*-\n"
         "# Written by 'tracemont-cli --bash-completion'; install it as\n"
         "# /usr/share/bash-completion/completions/tracemont-cli or source it.\n\n"
         "_tracemont_cli_commands='" +
         commands +
         "'\n"
         "# command, argument (@: positional), values (+: up to the next option), kind, words\n"
         "_tracemont_cli_table=$(printf '%s\\n' \\\n" +
         table + ")\n" + kCompletionFunction;
}

}  // namespace tracemont::cli
