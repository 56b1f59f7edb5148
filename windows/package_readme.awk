# package_readme.awk: a README as the package carries it. The parts that
# concern the sources (building, cxhost, the tests) stand between a line
# "<!-- sources only -->" and a line "<!-- /sources only -->"; they are left
# out, with the blank lines after them, and no blank line ends the text.
# Unpaired marks are an error (exit 2).
#
#   awk -v out=package/README.md -f package_readme.awk README.md
#   awk -f package_readme.awk README.md          # to standard output
function emit(line) {
    if (out != "") print line > out
    else print line
}
$0 == "<!-- sources only -->" { if (skip) exit 2; skip = 1; next }
$0 == "<!-- /sources only -->" { if (!skip) exit 2; skip = 0; dropBlanks = 1; next }
skip { next }
$0 == "" { if (!dropBlanks) pending++; next }
{
    for (; pending > 0; pending--) emit("")
    dropBlanks = 0
    emit($0)
}
END { if (skip) exit 2 }
