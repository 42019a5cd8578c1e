# Makes a manual page from one of the batch tool's Markdown manuals: the first line (the page's
# name as a heading) becomes the title block go-md2man reads, the rest is the page.
#   cmake -DMD2MAN=... -DIN=docs/talumo-cli.md -DOUT=talumo-cli.1 -DVERSION=1.0.0
#         -DMANUAL="Manual do usuário" -P manual.cmake
file(READ ${IN} text)
string(FIND "${text}" "\n" first_line_end)
string(SUBSTRING "${text}" ${first_line_end} -1 body)
# The marks of the checked examples are for scripts/check-examples, not for the page.
string(REGEX REPLACE "\n *<!--[^\n]*-->\n" "\n" body "${body}")
file(WRITE ${OUT}.md "% TALUMO-CLI 1 \"\" \"talumo-cli ${VERSION}\" \"${MANUAL}\"${body}")
execute_process(COMMAND ${MD2MAN} -in ${OUT}.md -out ${OUT} COMMAND_ERROR_IS_FATAL ANY)
# A code line that starts with a dot (the "..." of an example) would read as a roff request.
file(READ ${OUT} page)
string(REGEX REPLACE "\n\\.\\." "\n\\\\&.." page "${page}")
file(WRITE ${OUT} "${page}")
