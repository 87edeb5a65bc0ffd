#!/usr/bin/env python3
"""Manual page and bash completion of a command, made from its --help text.

    help2doc.py man  trawlex-run --source "Trawlex 3.0.0" --run build/bin/trawlex-run -o trawlex-run.1
    help2doc.py bash trawlex-run --run build/bin/trawlex-run -o trawlex-run.bash

Both come from the help text alone, so they cannot drift from the options
the program takes. The text is read as: synopsis lines (starting with
"Usage:" or the program's name, continued by deeper lines starting with
"[" or "("), option lines ("  --name ARG   text", continued by deeper
lines), other indented lines as paragraphs, unindented lines as headings
of the next group, and blank lines between groups.
"""
import argparse
import os
import re
import subprocess
import sys

OPTION = re.compile(r'--?[A-Za-z0-9][\w-]*')
# An option and the argument it takes, as synopses and option terms name it.
OPTION_ARG = re.compile(r'(--[A-Za-z0-9][\w-]*)(?: |=)(<[^>]+>|[A-Z][A-Z0-9_]*\b)')


class Group:
    def __init__(self):
        self.heading = ''
        self.synopsis = []   # lines
        self.entries = []    # ('item', term, text) or ('para', text)


def indent_of(line):
    return len(line) - len(line.lstrip(' '))


def split_term(body):
    """'--name ARG   text' -> ('--name ARG', 'text')."""
    m = re.match(r'(\S.*?)\s{2,}(\S.*)$', body)
    if m:
        return m.group(1), m.group(2)
    first, _, rest = body.partition(' ')
    return first, rest.strip()


def parse(text, program):
    groups = [Group()]
    last = None  # 'synopsis', 'item', 'para' or None
    for raw in text.splitlines():
        line = raw.rstrip()
        group = groups[-1]
        stripped = line.strip()
        if not stripped:
            last = None
            continue
        start_of_group = group.synopsis or group.entries
        usage = re.match(r'(?:usage:\s*)?(' + re.escape(program) + r'(?:\s+[-\[(<].*)?)$', stripped, re.I)
        if usage:
            if start_of_group and last != 'synopsis':
                if group.entries or last is None:
                    group = Group()
                    groups.append(group)
            group.synopsis.append(usage.group(1))
            last = 'synopsis'
            continue
        if last == 'synopsis' and stripped[0] in '[(':
            group.synopsis[-1] += ' ' + stripped
            continue
        if indent_of(line) == 0:
            if start_of_group:
                group = Group()
                groups.append(group)
            group.heading = stripped.rstrip(':')
            last = None
            continue
        if stripped.startswith('-'):
            term, body = split_term(stripped)
            group.entries.append(['item', term, body])
            last = 'item'
            continue
        if last == 'item' and indent_of(line) > 2:
            group.entries[-1][2] = (group.entries[-1][2] + ' ' + stripped).strip()
            continue
        if last == 'para':
            group.entries[-1][1] += ' ' + stripped
            continue
        group.entries.append(['para', stripped])
        last = 'para'
    return [g for g in groups if g.synopsis or g.entries]


def roff(text):
    text = text.replace('\\', '\\e')
    # Option names and the program's own name keep real hyphens.
    text = re.sub(r'(?<![\w-])-{1,2}[A-Za-z0-9][\w-]*|\b[\w]+(?:-[\w]+)+',
                  lambda m: m.group(0).replace('-', '\\-'), text)
    if text[:1] in ('.', "'"):
        text = '\\&' + text
    return text


def man_page(groups, program, version):
    out = ['.TH %s 1 "" "%s" "User Commands"' % (program.upper().replace('-', '\\-'), roff(version)),
           '.SH NAME',
           '%s \\- run a Trawlex job without a window' % roff(program),
           '.SH SYNOPSIS']
    for group in groups:
        for line in group.synopsis:
            rest = line[len(program):].strip()
            out += ['.PP', '.B %s' % roff(program), roff(rest)]
    out += ['.SH DESCRIPTION',
            '%s runs a whole job of Trawlex from the command line: a rule set over start' % roff(program),
            'URLs, a project saved by Trawlex, or plain downloads, with progress lines on',
            'a terminal and a summary at the end.',
            '.SH OPTIONS']
    for group in groups:
        if group.heading:
            out.append('.SS %s' % roff(group.heading))
        elif group.synopsis:
            words = group.synopsis[0][len(program):].split()
            mode = words[:2] if len(words) > 1 and words[1].startswith('<') else words[:1]
            out.append('.SS %s' % roff(' '.join([program] + mode)))
        for entry in group.entries:
            if entry[0] == 'item':
                out += ['.TP', '.B %s' % roff(entry[1]), roff(entry[2]) if entry[2] else '.']
            else:
                out += ['.PP', roff(entry[1])]
    out += ['.SH FILES',
            'Installed from a package, the runner reads and writes the files of Trawlex in',
            'the XDG folders: settings.ini, SiteList.csv and ProxyList.txt in',
            '.IR ~/.config/trawlex/ ;',
            'logs.txt and the user\'s rule packages (Rules/) in',
            '.IR ~/.local/share/trawlex/ ;',
            'the installed rule packages in',
            '.IR /usr/share/trawlex/Rules/ .',
            'A relative output folder of a project lies below',
            '.IR ~/Downloads/Trawlex/ .',
            'A copy whose folder holds the file trawlex.portable keeps them beside the program.',
            '.SH SEE ALSO',
            '.BR trawlex (1),',
            '.BR ruleforge (1)']
    return '\n'.join(line for line in out if line != '.') + '\n'


def option_args(groups):
    """Every option named, and the argument kind of those that take one."""
    names, args = [], {}
    for group in groups:
        texts = list(group.synopsis) + [e[1] for e in group.entries if e[0] == 'item']
        for text in texts:
            for m in OPTION_ARG.finditer(text):
                args.setdefault(m.group(1), m.group(2))
            for name in OPTION.findall(text):
                if name.startswith('--') and name not in names:
                    names.append(name)
    return names, args


def arg_kind(arg):
    a = arg.lower()
    if 'folder' in a or 'dir' in a:
        return 'dir'
    if 'file' in a or '.ini' in a or '.trw' in a:
        return 'file'
    return 'none'


def bash_completion(groups, program):
    names, args = option_args(groups)
    kinds = {'dir': [], 'file': [], 'none': []}
    for name in names:
        if name in args:
            kinds[arg_kind(args[name])].append(name)
    func = '_' + re.sub(r'\W', '_', program)
    lines = ['# bash completion for %s, made from its --help' % program,
             '%s()' % func,
             '{',
             '    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}',
             '    case $prev in']
    if kinds['dir']:
        lines.append('        %s) COMPREPLY=($(compgen -d -- "$cur")); return ;;' % '|'.join(kinds['dir']))
    if kinds['file']:
        lines.append('        %s) COMPREPLY=($(compgen -f -- "$cur")); return ;;' % '|'.join(kinds['file']))
    if kinds['none']:
        lines.append('        %s) return ;;' % '|'.join(kinds['none']))
    lines += ['    esac',
              '    if [[ $cur == -* ]]; then',
              '        COMPREPLY=($(compgen -W "%s" -- "$cur"))' % ' '.join(names),
              '        return',
              '    fi',
              '    COMPREPLY=($(compgen -f -- "$cur"))',
              '}',
              'complete -o filenames -F %s %s' % (func, program)]
    return '\n'.join(lines) + '\n'


def main(argv):
    parser = argparse.ArgumentParser(description='Manual page or bash completion from --help.')
    parser.add_argument('kind', choices=['man', 'bash'])
    parser.add_argument('program', help='the command\'s name')
    parser.add_argument('--source', default='', help='footer of the manual page (e.g. "Trawlex 3.0.0")')
    parser.add_argument('--run', help='executable to ask for --help (else the text is read from stdin)')
    parser.add_argument('-o', '--output', help='file to write (else stdout)')
    options = parser.parse_args(argv[1:])
    if options.run:
        env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
        done = subprocess.run([options.run, '--help'], capture_output=True, text=True, env=env, timeout=60)
        text = done.stdout + done.stderr
    else:
        text = sys.stdin.read()
    groups = parse(text, options.program)
    if not any(e[0] == 'item' for g in groups for e in g.entries):
        sys.stderr.write('help2doc: no options found in the help text of %s\n' % options.program)
        return 1
    if options.kind == 'man':
        result = man_page(groups, options.program, options.source)
    else:
        result = bash_completion(groups, options.program)
    if options.output:
        with open(options.output, 'w', encoding='utf-8') as f:
            f.write(result)
    else:
        sys.stdout.write(result)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
