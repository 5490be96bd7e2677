#!/usr/bin/env bash
# Makes doc/preview-invoice.png, the README's picture of a print preview:
# the shipped sample INVOICE.FMS (data/samples) printed by `kestra --pdf`
# with the Epson LQ definition on A4, as P on the command bar would print it
# into a print preview, and rasterised by pdftoppm (the top of the sheet,
# where the form is).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
"$top/dev/scripts/build.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top/data/samples/INVOICE.FMS" "$top/data/printers/EPSONLQ.PRT" "$work/"
printf 'EPSONLQ .PRT\r\n\032' >"$work/KS.INI"
(cd "$work" && PAPERSIZE=a4 "$top/build/app/kestra" --pdf INVOICE.FMS invoice.pdf)
# 96 dpi; the top 4.2 inches of the 8.27 inch wide sheet.
pdftoppm -png -r 96 -singlefile -x 0 -y 0 -W 794 -H 403 "$work/invoice.pdf" "$work/invoice"
mkdir -p "$top/doc"
cp "$work/invoice.png" "$top/doc/preview-invoice.png"
echo "doc/preview-invoice.png written from data/samples/INVOICE.FMS"
