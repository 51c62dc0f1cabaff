#!/usr/bin/env python3
"""check_manual.py SOURCE_DIR WORK_DIR

The user's manual as a reader meets it, in the repository and in the packages:
  - every picture and every link docs/manual.md names exists (a file relative to docs/, or a
    heading of the manual for #anchors);
  - every picture in docs/manual/ is shown by the manual (none is left over);
  - the HTML page scripts/manual-html makes from it shows every picture from beside it, and each
    of its links leads to a file beside it or to an id on the page;
  - the README links to the manual before its first section.
Links to web addresses are not followed (the tests run without a network).
"""
import html.parser
import os
import re
import subprocess
import sys

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids, self.pictures, self.links = set(), [], []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        if tag == "img":
            self.pictures.append(attrs.get("src", ""))
        if tag == "a" and "href" in attrs:
            self.links.append(attrs["href"])


def is_web(target):
    return re.match(r"^[a-z]+:", target) is not None


def markdown_targets(text):
    """Targets of ![..](..) and [..](..) outside code, and of <img src>."""
    text = re.sub(r"```.*?```", "", text, flags=re.S)
    text = re.sub(r"`[^`\n]*`", "", text)
    pictures = re.findall(r"!\[[^\]]*\]\(([^)\s]+)", text) + re.findall(r'<img[^>]*src="([^"]+)"', text)
    links = re.findall(r"(?<!!)\[[^\]]*\]\(([^)\s]+)", text)
    return pictures, links


def main(source, work):
    docs = os.path.join(source, "docs")
    with open(os.path.join(docs, "manual.md"), encoding="utf-8") as f:
        markdown = f.read()

    # The HTML first: its ids are the anchors the Markdown's #links must hit.
    result = subprocess.run([os.path.join(source, "scripts", "manual-html"), work], capture_output=True, text=True)
    if result.returncode != 0:
        print(result.stdout + result.stderr)
        return "scripts/manual-html failed"
    page = Page()
    with open(os.path.join(work, "manual.html"), encoding="utf-8") as f:
        page.feed(f.read())

    pictures, links = markdown_targets(markdown)
    check(pictures, "docs/manual.md shows no picture")
    for picture in pictures:
        check(not is_web(picture), "docs/manual.md shows a picture from the web: " + picture)
        check(os.path.isfile(os.path.join(docs, picture)), "docs/manual.md shows %s, which does not exist" % picture)
    for link in links:
        if is_web(link):
            continue
        path, _, anchor = link.partition("#")
        if path:
            check(os.path.exists(os.path.join(docs, path)), "docs/manual.md links to %s, which does not exist" % path)
        elif anchor:
            check(anchor in page.ids, "docs/manual.md links to #%s, which is no heading of the manual" % anchor)

    shown = {os.path.normpath(p) for p in pictures}
    for name in sorted(os.listdir(os.path.join(docs, "manual"))):
        check(os.path.join("manual", name) in shown, "docs/manual/%s is not shown by the manual" % name)

    check(len(page.pictures) == len(pictures), "manual.html shows %d pictures, manual.md %d" % (len(page.pictures), len(pictures)))
    for picture in page.pictures:
        check(os.path.isfile(os.path.join(work, picture)), "manual.html shows %s, which is not beside it" % picture)
    for link in page.links:
        if is_web(link):
            continue
        path, _, anchor = link.partition("#")
        if path:
            check(os.path.isfile(os.path.join(work, path)), "manual.html links to %s, which is not beside it" % path)
        if anchor and not path:
            check(anchor in page.ids, "manual.html links to #%s, which is not on the page" % anchor)

    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        readme_top = f.read().split("\n## ", 1)[0]
    check("](docs/manual.md)" in readme_top, "the README does not link to docs/manual.md before its first section")

    print("%d pictures and %d links checked; %d failures" % (len(pictures), len(links) + len(page.links), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[0])
    sys.exit(main(sys.argv[1], sys.argv[2]))
