#!/bin/sh
# Writes the one small drawing in the host's four encodings, CR LF after every line.
# "表" and "ソ" carry the byte 5C in code page 932, the half-width katakana one byte each.
set -e
cd "$(dirname "$0")"
src=$(mktemp)
cat > "$src" <<'TXT'
file=C:\図面\設計 表示.zar
hzs 420 297
hs 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 50
bz
lg2 1
lgn構造 図
ly3 2
lyn柱ｿﾌﾄ
lc2
lt1
lw3
cn"$ＭＳ 明朝
cn0 4 5 0.5 3
cc1
pl
0 0 100 0
100 0 100 50
#
ci 50 25 10
ch 10 20 1 0 "日本語の表示 ｶﾀｶﾅ "引用" = 終
msg
0 -10 100 -10
cs 50 -8 1 0 "100
pn5
hp1ln 1.5 2
hhp1ln
pt 5 5
sl 0 0 10 0 10 10 0 10
BL 0 0 "部品 ソ A
TXT
crlf=$(mktemp)
sed 's/$/\r/' "$src" > "$crlf"
{ printf '\357\273\277'; cat "$crlf"; } > drawing_utf8_bom.txt
iconv -f UTF-8 -t CP932 "$crlf" > drawing_sjis.txt
{ printf '\377\376'; iconv -f UTF-8 -t UTF-16LE "$crlf"; } > drawing_utf16le.txt
{ printf '\376\377'; iconv -f UTF-8 -t UTF-16BE "$crlf"; } > drawing_utf16be.txt
rm -f "$src" "$crlf"
