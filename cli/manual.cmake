# Makes a manual page from one of the batch tool's Markdown manuals: the first line (the page's
# name as a heading) becomes the title block go-md2man reads, the rest is the page.
#   cmake -DMD2MAN=... -DIN=docs/talumo-cli.md -DOUT=talumo-cli.1 -DVERSION=1.0.0
#         -DMANUAL="Manual do usuário" -P manual.cmake
file(READ ${IN} text)
string(FIND "${text}" "\n" first_line_end)
string(SUBSTRING "${text}" ${first_line_end} -1 body)
# The marks of the checked examples are for scripts/check-examples, not for the page.
string(REGEX REPLACE "\n *<!--[^\n]*-->\n" "\n" body "${body}")

# The page reads the same in every locale at 80 columns (packaging/tests/manual.sh checks it).
# A table's first column cannot wrap, so at 80 columns a table of long names or messages runs
# past the line: each row becomes a tagged paragraph, the first cell its tag, the second its
# text, and the heading row goes.
string(REGEX REPLACE "\n\\|[^\n]*\\|\n\\|( *-+ *\\|)+\n" "\n" body "${body}")
string(REGEX REPLACE "\n\\| *([^|\n]*[^ |\n]) *\\| *([^|\n]*[^ |\n]) *\\|" "\n\\1\n: \\2\n"
       body "${body}")
# Characters a terminal in the C locale (the ASCII form of the page) has no glyph for: an ellipsis
# is three dots, and a run of superscript digits (and minus) an exponent after a caret (10^15,
# 10^-10).
string(REPLACE "…" "..." body "${body}")
string(ASCII 1 mark)
set(digit 0)
foreach(superscript ⁰ ¹ ² ³ ⁴ ⁵ ⁶ ⁷ ⁸ ⁹)
    string(REPLACE "${superscript}" "${mark}${digit}" body "${body}")
    math(EXPR digit "${digit} + 1")
endforeach()
string(REPLACE "⁻" "${mark}-" body "${body}")
while(body MATCHES "${mark}[-0-9]+${mark}")
    string(REGEX REPLACE "${mark}([-0-9]+)${mark}" "${mark}\\1" body "${body}")
endwhile()
string(REPLACE "${mark}" "^" body "${body}")
file(WRITE ${OUT}.md "% TALUMO-CLI 1 \"\" \"talumo-cli ${VERSION}\" \"${MANUAL}\"${body}")
execute_process(COMMAND ${MD2MAN} -in ${OUT}.md -out ${OUT} COMMAND_ERROR_IS_FATAL ANY)
# A code line that starts with a dot (the "..." of an example) would read as a roff request.
file(READ ${OUT} page)
# Code blocks four columns in from the text rather than seven, so that a message of the program
# (up to 69 characters) fits 80 columns as it is printed.
string(REPLACE "\n.RS\n\n.nf\n" "\n.RS 4\n\n.nf\n" page "${page}")
string(REGEX REPLACE "\n\\.\\." "\n\\\\&.." page "${page}")
file(WRITE ${OUT} "${page}")
