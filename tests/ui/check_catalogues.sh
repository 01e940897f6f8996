#!/usr/bin/env bash
# Checks the message catalogues against the sources: every text the program marks for
# translation in any source folder (Translate("..."), N_("..."), and the key store's
# KeyStoreText("...") and TranslateKeyStoreText("...")) is in the English and the German
# catalogue of the default domain, both languages hold the same texts in both domains, and
# German translates every one of them.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every folder that builds a part of the program; tests and benchmarks show no texts.
folders=()
for folder in "$root"/*/; do
  name=$(basename "$folder")
  if [ -f "$folder/CMakeLists.txt" ] && [ "$name" != tests ] && [ "$name" != bench ]; then
    folders+=("${folder%/}")
  fi
done
find "${folders[@]}" \( -name '*.cpp' -o -name '*.h' \) | sort > "$work/sources"
xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=Translate --keyword=N_ \
  --keyword=KeyStoreText --keyword=TranslateKeyStoreText \
  --files-from="$work/sources" --output="$work/default.pot" --force-po

status=0
for language in en de; do
  if ! msgcmp --use-untranslated "$root/locale/$language/default.po" "$work/default.pot"; then
    echo "locale/$language/default.po lacks texts marked in the sources" >&2
    status=1
  fi
done
for domain in default languages; do
  if ! msgcmp --use-untranslated "$root/locale/en/$domain.po" "$root/locale/de/$domain.po" ||
     ! msgcmp --use-untranslated "$root/locale/de/$domain.po" "$root/locale/en/$domain.po"; then
    echo "the English and German $domain catalogues hold different texts" >&2
    status=1
  fi
  statistics=$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$root/locale/de/$domain.po" 2>&1)
  if [[ "$statistics" == *untranslated* || "$statistics" == *fuzzy* ]]; then
    echo "locale/de/$domain.po is incomplete: $statistics" >&2
    status=1
  fi
done
exit $status
