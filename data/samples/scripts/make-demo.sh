#!/usr/bin/env bash
# Re-creates the sample forms of the demo directory by running the key
# scripts of this folder through kestra-replay, in a fresh forms directory
# holding only a settings file: invoice.keys designs INVOICE.FM_,
# invoice-filled.keys fills it in as INVOICE.FMS, timesheet.keys designs
# TIMESHT.FM_, order.keys draws ORDER.FM_ with the line and grid tools, and
# delivery.keys designs DELIVERY.FM_, a ruled schedule 132 columns wide. The
# forms are copied into the demo folder.
#
# Usage: make-demo.sh [KESTRA-REPLAY]   (default: the build tree's binary)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
demo=$(dirname "$here")
replay=${1:-$(dirname "$(dirname "$demo")")/build/app/kestra-replay}
[ -x "$replay" ] || { echo "no kestra-replay at $replay (build first)" >&2; exit 1; }
replay=$(cd "$(dirname "$replay")" && pwd)/$(basename "$replay")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'PLAIN   .PRT\r\n\032' > "$work/KS.INI"
for script in invoice invoice-filled timesheet order delivery; do
    out=$( cd "$work" && "$replay" "$here/$script.keys" )
    # Every script ends back in the main menu, waiting for a key.
    grep -q "Select Printer" <<<"$out" || { echo "$script.keys did not end in the main menu" >&2; echo "$out" >&2; exit 1; }
done
for form in INVOICE.FM_ INVOICE.FMS TIMESHT.FM_ ORDER.FM_ DELIVERY.FM_; do
    cp "$work/$form" "$demo/$form"
    echo "made $form"
done
