#!/usr/bin/env python3
"""The manual page and completion made from --help: today's help of the built
runner and a help in the regular layout of one option table ("  --name ARG
text" lines grouped by mode) give every option, its argument kind and a
page man reads without warnings."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'packaging'))
import help2doc  # noqa: E402

RUNNER = sys.argv[1] if len(sys.argv) > 1 else None

REGULAR = """Usage: trawlex-run MODE [options]

Rule-set run:
  --rules FILE        the rule set of a rule package
  --url URL           a start URL (repeatable)
  --output DIR        folder for the CSV files (default: the current folder)
  --trace[=STEP]      how each rule item fared, in the log
                      (=STEP: that step only)

Downloads:
  --download URL      files to fetch
  --parallel N        files at the same time

Other:
  --help              this text
  --version           the version
"""


def help_of_runner():
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
    done = subprocess.run([RUNNER, '--help'], capture_output=True, text=True, env=env, timeout=60)
    return done.stdout + done.stderr


def man_warnings(page):
    with tempfile.NamedTemporaryFile('w', suffix='.1', delete=False) as f:
        f.write(page)
    try:
        done = subprocess.run(['man', '--warnings', '-l', '-Tutf8', f.name],
                              capture_output=True, text=True, timeout=60,
                              env=dict(os.environ, MANWIDTH='80'))
        return done.returncode, done.stderr.strip()
    finally:
        os.unlink(f.name)


class Help2Doc(unittest.TestCase):
    def cases(self):
        cases = [('regular layout', REGULAR,
                  {'--rules': 'file', '--output': 'dir', '--url': 'none', '--parallel': 'none'},
                  ['--trace', '--help', '--version'])]
        if RUNNER:
            cases.append(('the runner today', help_of_runner(),
                          {'--rules': 'file', '--project': 'file', '--output': 'dir', '--app-dir': 'dir',
                           '--threads': 'none', '--url': 'none'},
                          ['--no-downloads', '--restart', '--list-rules', '--trace']))
        return cases

    def test_every_option_reaches_page_and_completion(self):
        for name, text, kinds, flags in self.cases():
            with self.subTest(name):
                groups = help2doc.parse(text, 'trawlex-run')
                page = help2doc.man_page(groups, 'trawlex-run', 'Trawlex 3.0.0')
                options = set(re.findall(r'--?[A-Za-z0-9][\w-]*', text))
                for option in options:
                    if option.startswith('--'):
                        self.assertIn(option.replace('-', '\\-'), page, option)
                # One entry per option line: continuation lines join their
                # option and nothing is lost.
                option_lines = re.findall(r'^ {1,4}-', text, re.M)
                self.assertEqual(page.count('\n.TP\n'), len(option_lines))
                completion = help2doc.bash_completion(groups, 'trawlex-run')
                words = re.search(r'compgen -W "([^"]*)"', completion).group(1).split()
                for option in list(kinds) + flags:
                    self.assertIn(option, words)
                cases = dict(re.findall(r'^\s+([-\w|]+)\) (?:COMPREPLY=\(\$\(compgen -(\w)|return)', completion, re.M))
                kind_of = {}
                for options_, flag in cases.items():
                    for option in options_.split('|'):
                        kind_of[option] = {'d': 'dir', 'f': 'file', '': 'none'}[flag]
                for option, kind in kinds.items():
                    self.assertEqual(kind_of.get(option), kind, option)
                for flag in flags:
                    self.assertNotIn(flag, kind_of, flag)
                status, warnings = man_warnings(page)
                self.assertEqual((status, warnings), (0, ''))

    def test_a_help_without_options_makes_nothing(self):
        done = subprocess.run([sys.executable, os.path.join(HERE, '..', '..', 'packaging', 'help2doc.py'),
                               'man', 'trawlex-run'], input='trawlex-run: cannot start\n',
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout, '')


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
