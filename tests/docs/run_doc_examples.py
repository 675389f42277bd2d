#!/usr/bin/env python3
"""run_doc_examples.py SOURCE_DIR BIN_DIR

Runs the examples of the documents as a reader would and checks what they print.

Documents: README.md, CONTRIBUTING.md and docs/*.md; the man pages of
kallistor-calc (data/man/kallistor-calc.1 and data/man/de/kallistor-calc.1).

- Every fenced shell block (```sh, ```bash, ```shell, ```console) of a Markdown
  document runs with bash (-e -o pipefail), one block after the other, in an empty
  folder of that document's own, with BIN_DIR (the build's kallistor-calc) first in
  PATH and an empty HOME. A block right after the comment
  "<!-- docs test: in the source tree -->" runs in a copy of the source tree
  instead; one right after "<!-- docs test: skip, REASON -->" is not run (it
  builds, installs or needs a display), and the reason is printed.
- A ```text block that follows a run block (blank lines between at most) is what
  that block prints, standard output and standard error together; a line "..."
  in it stands for any number of lines.
- The .EX blocks under EXAMPLES (BEISPIELE) of the kallistor-calc man pages run the
  same way, in a folder of each page's own.
- A block that calls ngspice, GNU parallel or Python's jsonschema is skipped, with a
  note, where that tool is missing.
- Everything runs twice: in the C.UTF-8 locale (German messages) and with
  LANGUAGE=en in a German locale (English messages), where de_DE.UTF-8 is
  installed. What a document shows must come out the same in both.

Besides, the documents' shape: README.md has at most 200 lines; README.md,
CONTRIBUTING.md and docs/*.md other than the manuals have lines of at most 80
characters (the manuals are shown by the window, which wraps them); every man page
renders in 80 columns; every relative link of a Markdown document names a file
that exists and, after "#", a heading of that file.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

SHELL_LANGUAGES = {"sh", "bash", "shell", "console"}
SKIP_MARK = re.compile(r"^<!--\s*docs test:\s*skip,\s*(\S.*?)\s*-->$")
SOURCE_MARK = re.compile(r"^<!--\s*docs test:\s*in the source tree\s*-->$")
ANY_MARK = re.compile(r"^<!--\s*docs test:")
README_LINES = 200
COLUMNS = 80
BLOCK_TIMEOUT = 300

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, flush=True)


class Block:
    def __init__(self, document, line, code, mode, reason=None):
        self.document = document  # path relative to the source tree
        self.line = line  # line of the opening fence (1-based)
        self.code = code
        self.mode = mode  # "run", "source" or "skip"
        self.reason = reason
        self.expected = None  # list of lines, or None

    def where(self):
        return f"{self.document}:{self.line}"


def fences(lines):
    """(start, info, body lines, end) of every fenced block of a Markdown text."""
    blocks = []
    i = 0
    while i < len(lines):
        opening = re.match(r"^(\s*)(`{3,}|~{3,})\s*(.*)$", lines[i])
        if not opening:
            i += 1
            continue
        fence = opening.group(2)
        info = opening.group(3).strip()
        j = i + 1
        while j < len(lines) and not re.match(
                r"^\s*" + re.escape(fence[0]) + "{" + str(len(fence)) + r",}\s*$", lines[j]):
            j += 1
        if j == len(lines):
            fail(f"unclosed code fence at line {i + 1}")
        blocks.append((i, info, lines[i + 1:j], j))
        i = j + 1
    return blocks


def markdown_blocks(document, text):
    lines = text.split("\n")
    result = []
    previous_run = None
    previous_end = -1
    used_marks = set()
    for start, info, body, end in fences(lines):
        language = info.split()[0].lower() if info else ""
        # The last non-blank line before the fence may be a mark for the docs test.
        k = start - 1
        while k >= 0 and lines[k].strip() == "":
            k -= 1
        mark = lines[k].strip() if k >= 0 else ""
        if ANY_MARK.match(mark):
            used_marks.add(k)
        between_blank = all(line.strip() == "" for line in lines[previous_end + 1:start])
        if language == "text" and previous_run is not None and between_blank:
            previous_run.expected = body
            previous_run = None
            previous_end = end
            continue
        previous_run = None
        if language in SHELL_LANGUAGES:
            skip = SKIP_MARK.match(mark)
            if skip:
                block = Block(document, start + 1, "\n".join(body), "skip", skip.group(1))
            elif SOURCE_MARK.match(mark):
                block = Block(document, start + 1, "\n".join(body), "source")
            elif ANY_MARK.match(mark):
                fail(f"{document}:{k + 1}: unknown docs-test mark: {mark}")
                block = None
            else:
                block = Block(document, start + 1, "\n".join(body), "run")
            if block is not None:
                result.append(block)
                if block.mode != "skip":
                    previous_run = block
        elif ANY_MARK.match(mark):
            fail(f"{document}:{k + 1}: a docs-test mark before a block that is no shell block")
        previous_end = end
    # A mark stands right before the block it is for, or it marks nothing.
    inside = set()
    for start, _, _, end in fences(lines):
        inside.update(range(start, end + 1))
    for number, line in enumerate(lines):
        if number not in inside and number not in used_marks and ANY_MARK.match(line.strip()):
            fail(f"{document}:{number + 1}: a docs-test mark before no code block")
    return result


ROFF_ESCAPES = {"\\e": "\\", "\\-": "-", "\\(aq": "'", "\\(dq": '"', "\\(ti": "~",
                "\\(ha": "^", "\\(rs": "\\", "\\(at": "@", "\\&": "", "\\(ga": "`"}


def unroff(document, number, line):
    out = []
    i = 0
    while i < len(line):
        if line[i] != "\\":
            out.append(line[i])
            i += 1
            continue
        for escape, replacement in ROFF_ESCAPES.items():
            if line.startswith(escape, i):
                out.append(replacement)
                i += len(escape)
                break
        else:
            fail(f"{document}:{number}: an escape the docs test cannot read: {line[i:i + 4]}")
            return None
    return "".join(out)


def man_blocks(document, text):
    lines = text.split("\n")
    result = []
    section = ""
    i = 0
    while i < len(lines):
        heading = re.match(r'^\.SH\s+"?([^"]*)"?\s*$', lines[i])
        if heading:
            section = heading.group(1).strip()
        if lines[i].startswith(".EX") and section in ("EXAMPLES", "BEISPIELE"):
            j = i + 1
            body = []
            while j < len(lines) and not lines[j].startswith(".EE"):
                body.append(unroff(document, j + 1, lines[j]))
                j += 1
            if None not in body:
                result.append(Block(document, i + 1, "\n".join(body), "run"))
            i = j
        i += 1
    return result


def tool_missing(code):
    """The optional tool a block calls that this machine lacks, or None."""
    if re.search(r"\bngspice\b", code) and not shutil.which("ngspice"):
        return "ngspice"
    if re.search(r"(^|[|;&(]\s*)parallel\b", code, re.M):
        found = shutil.which("parallel")
        version = subprocess.run([found, "--version"], capture_output=True, text=True,
                                 stdin=subprocess.DEVNULL) if found else None
        if version is None or "GNU parallel" not in version.stdout:
            return "GNU parallel"
    if "jsonschema" in code:
        probe = subprocess.run(["python3", "-c", "import jsonschema"], capture_output=True,
                               stdin=subprocess.DEVNULL)
        if probe.returncode != 0:
            return "python3 jsonschema"
    return None


def matches(expected, actual):
    """Whether the lines printed fit the lines shown, "..." standing for any lines."""
    if not expected:
        return not actual
    if expected[0] == "...":
        return any(matches(expected[1:], actual[k:]) for k in range(len(actual) + 1))
    return bool(actual) and actual[0] == expected[0] and matches(expected[1:], actual[1:])


def copy_source(source, target):
    def ignore(folder, names):
        if os.path.abspath(folder) != os.path.abspath(source):
            return []
        return [n for n in names if n.startswith(("build", "obj-")) or n == ".git"]
    shutil.copytree(source, target, symlinks=True, ignore=ignore)


def run_blocks(blocks, environment, work, source, label):
    """Runs the blocks of one document in order; returns how many ran."""
    folder = tempfile.mkdtemp(prefix="doc-", dir=work)
    source_copy = None
    ran = 0
    for block in blocks:
        if block.mode == "skip":
            continue
        missing = tool_missing(block.code)
        if missing:
            print(f"note: {block.where()} not run: {missing} is not installed", flush=True)
            continue
        cwd = folder
        if block.mode == "source":
            if source_copy is None:
                source_copy = tempfile.mkdtemp(prefix="source-", dir=work)
                copy_source(source, os.path.join(source_copy, "kallistor"))
            cwd = os.path.join(source_copy, "kallistor")
        try:
            done = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", block.code],
                                  cwd=cwd, env=environment, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=BLOCK_TIMEOUT)
        except subprocess.TimeoutExpired:
            fail(f"{block.where()} ({label}): no end after {BLOCK_TIMEOUT} s")
            continue
        ran += 1
        printed = done.stdout.decode("utf-8", "replace")
        if done.returncode != 0:
            fail(f"{block.where()} ({label}): exit status {done.returncode}:\n"
                 f"{block.code}\n--- it printed:\n{printed}")
            continue
        if block.expected is not None:
            actual = printed.split("\n")
            if actual and actual[-1] == "":
                actual.pop()
            if not matches(block.expected, actual):
                fail(f"{block.where()} ({label}): prints what the document does not show:\n"
                     + "--- shown:\n" + "\n".join(block.expected)
                     + "\n--- printed:\n" + printed)
    return ran


def slug(heading):
    text = re.sub(r"`([^`]*)`", r"\1", heading.strip())
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"[^\w\- ]", "", text.lower())
    return text.replace(" ", "-")


def anchors(text):
    found = set()
    outside = True
    for line in text.split("\n"):
        if re.match(r"^\s*(```|~~~)", line):
            outside = not outside
            continue
        heading = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line) if outside else None
        if heading:
            base = slug(heading.group(1))
            name, n = base, 0
            while name in found:
                n += 1
                name = f"{base}-{n}"
            found.add(name)
    return found


def check_links(source, document, text):
    prose = []
    outside = True
    for line in text.split("\n"):
        if re.match(r"^\s*(```|~~~)", line):
            outside = not outside
            continue
        if outside:
            prose.append(re.sub(r"`[^`]*`", "", line))
    for target in re.findall(r"\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)", "\n".join(prose)):
        if re.match(r"^[a-z][a-z0-9+.-]*:", target):
            continue  # https:, mailto:
        path, _, anchor = target.partition("#")
        file = os.path.normpath(os.path.join(os.path.dirname(os.path.join(source, document)),
                                             path)) if path else os.path.join(source, document)
        if not os.path.exists(file):
            fail(f"{document}: the link {target} names no file")
            continue
        if anchor and file.endswith(".md"):
            with open(file, encoding="utf-8") as linked:
                if anchor not in anchors(linked.read()):
                    fail(f"{document}: the link {target} names no heading of {path or document}")


def check_shape(source, document, text, wrapped_by_reader):
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if document == "README.md" and len(lines) > README_LINES:
        fail(f"README.md has {len(lines)} lines, more than {README_LINES}")
    if not wrapped_by_reader:
        for number, line in enumerate(lines, 1):
            if len(line) > COLUMNS:
                fail(f"{document}:{number}: {len(line)} characters, more than {COLUMNS}")


def check_man_width(source, page):
    if not shutil.which("groff"):
        print(f"note: {page}: groff is not installed, its width is not checked", flush=True)
        return
    done = subprocess.run(["groff", "-k", "-man", "-Tutf8", f"-rLL={COLUMNS}n", "-P-cbou",
                           os.path.join(source, page)], capture_output=True,
                          stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        fail(f"{page}: groff failed: {done.stderr.decode('utf-8', 'replace')}")
        return
    for number, line in enumerate(done.stdout.decode("utf-8").split("\n"), 1):
        if len(line) > COLUMNS:
            fail(f"{page}: rendered line {number} has {len(line)} characters: {line.strip()}")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    source = os.path.abspath(sys.argv[1])
    bin_dir = os.path.abspath(sys.argv[2])
    calc = os.path.join(bin_dir, "kallistor-calc")
    if not os.access(calc, os.X_OK):
        print(f"FAIL: no kallistor-calc in {bin_dir}")
        return 1

    documents = ["README.md", "CONTRIBUTING.md"] + sorted(
        "docs/" + name for name in os.listdir(os.path.join(source, "docs"))
        if name.endswith(".md"))
    pages = ["data/man/kallistor-calc.1", "data/man/de/kallistor-calc.1"]
    all_pages = pages + ["data/man/kallistor.1", "data/man/de/kallistor.1"]

    blocks_of = {}
    for document in documents:
        path = os.path.join(source, document)
        if not os.path.exists(path):
            fail(f"no {document}")
            continue
        with open(path, encoding="utf-8") as file:
            text = file.read()
        check_shape(source, document, text, re.match(r"docs/manual\.\w+\.md$", document))
        check_links(source, document, text)
        blocks_of[document] = markdown_blocks(document, text)
    for page in all_pages:
        check_man_width(source, page)
    for page in pages:
        with open(os.path.join(source, page), encoding="utf-8") as file:
            blocks_of[page] = man_blocks(page, file.read())
        if not blocks_of[page]:
            fail(f"{page} shows no example")

    for blocks in blocks_of.values():
        for block in blocks:
            if block.mode == "skip":
                print(f"skipped: {block.where()}: {block.reason}", flush=True)

    locales = subprocess.run(["locale", "-a"], capture_output=True, text=True,
                             stdin=subprocess.DEVNULL).stdout.lower().split()
    environments = [("German, C.UTF-8", {"LANG": "C.UTF-8"})]
    if "de_de.utf8" in locales or "de_de.utf-8" in locales:
        environments.append(("English, LANGUAGE=en", {"LANG": "de_DE.UTF-8",
                                                      "LANGUAGE": "en"}))
    else:
        print("note: de_DE.UTF-8 is not installed: the examples run in German alone")

    total = 0
    with tempfile.TemporaryDirectory(prefix="kallistor-docs-") as work:
        for label, language in environments:
            home = tempfile.mkdtemp(prefix="home-", dir=work)
            environment = {key: value for key, value in os.environ.items()
                           if not key.startswith("LC_") and key not in
                           ("LANG", "LANGUAGE", "KALLISTOR_LOCALE_DIR", "CDPATH", "BASH_ENV",
                            "ENV", "XDG_CONFIG_HOME")}
            environment.update(language)
            environment["HOME"] = home
            environment["PATH"] = bin_dir + os.pathsep + os.environ.get("PATH", "")
            which = subprocess.run(["bash", "-c", "command -v kallistor-calc"],
                                   env=environment, capture_output=True, text=True)
            if os.path.realpath(which.stdout.strip()) != os.path.realpath(calc):
                fail(f"kallistor-calc in PATH is {which.stdout.strip()}, not {calc}")
                break
            for document, blocks in blocks_of.items():
                total += run_blocks(blocks, environment, work, source, label)

    print(f"{total} example blocks run, {len(failures)} failure(s)")
    return 1 if failures or total == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
