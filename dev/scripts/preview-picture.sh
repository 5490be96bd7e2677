#!/usr/bin/env bash
# Makes docs/preview-invoice.png, the README's picture of a print preview:
# the byte stream of a small ruled invoice form as the print engine sends it
# to the Epson LQ definition (preview_sample_stream), laid out on A4 by
# kestra-print-pdf and rasterised by pdftoppm (the top of the sheet, where
# the form is).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
"$top/dev/scripts/build.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$top/build/preview/preview_sample_stream" "$top/data/printers/EPSONLQ.PRT" "$work/invoice.bin"
"$top/build/app/kestra-print-pdf" --printer "$top/data/printers/EPSONLQ.PRT" --paper a4 \
    "$work/invoice.bin" "$work/invoice.pdf"
# 96 dpi; the top 4.2 inches of the 8.27 inch wide sheet.
pdftoppm -png -r 96 -singlefile -x 0 -y 0 -W 794 -H 403 "$work/invoice.pdf" "$work/invoice"
mkdir -p "$top/doc"
cp "$work/invoice.png" "$top/doc/preview-invoice.png"
echo "doc/preview-invoice.png written"
