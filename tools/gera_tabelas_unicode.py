#!/usr/bin/env python3
"""Writes src/texto/unicode_tabelas.cpp from the Unicode Character Database.

The run needs two character properties: the simple upper-case mapping
(UnicodeData.txt field 12) and White_Space (PropList.txt). Both are packed into
one two-stage table: the code point's high bits pick a block, its low bits pick
a byte in that block, and that byte indexes a short list of distinct
(upper-case delta, white space) pairs. Identical blocks are stored once, so the
whole thing is a few kilobytes and a lookup is three loads and no data-dependent
branch.

Standard library only, so it runs wherever python3 does:

    python3 tools/gera_tabelas_unicode.py [--dados DIR] [--saida FILE] [--versao X.Y.Z]

or, from a configured build, `cmake --build --preset release --target gera_tabelas_unicode`.
"""

import argparse
import os
import re
import subprocess
import sys

ULTIMO_CODIGO = 0x10FFFF
# The generated file names the command without the caller's own paths, so that
# regenerating from the same data gives the same bytes on every machine.
COMANDO = "python3 tools/gera_tabelas_unicode.py"


def erro(mensagem):
    sys.exit(f"gera_tabelas_unicode: {mensagem}")


def le_versao_do_cabecalho(caminho):
    """The version in a header line such as '# PropList-15.0.0.txt', if any."""
    nome = os.path.splitext(os.path.basename(caminho))[0]
    with open(caminho, encoding="utf-8") as f:
        primeira = f.readline()
    m = re.match(r"#\s*" + re.escape(nome) + r"-(\d+\.\d+\.\d+)\.txt", primeira)
    return m.group(1) if m else None


def versao_do_pacote():
    """The unicode-data package's upstream version, without the Debian revision."""
    try:
        saida = subprocess.run(
            ["dpkg-query", "-W", "-f=${Version}", "unicode-data"],
            capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    m = re.match(r"(?:\d+:)?(\d+\.\d+\.\d+)", saida.strip())
    return m.group(1) if m else None


def le_unicode_data(caminho):
    """Code point -> simple upper-case mapping, for the code points that have one."""
    maiusculas = {}
    inicio_faixa = None
    with open(caminho, encoding="utf-8") as f:
        for numero, linha in enumerate(f, 1):
            linha = linha.rstrip("\n")
            if not linha or linha.startswith("#"):
                continue
            campos = linha.split(";")
            if len(campos) != 15:
                erro(f"{caminho}:{numero}: expected 15 fields, found {len(campos)}")
            codigo = int(campos[0], 16)
            nome = campos[1]
            mapeamento = int(campos[12], 16) if campos[12] else None
            if nome.endswith(", First>"):
                inicio_faixa = (codigo, mapeamento)
                continue
            if nome.endswith(", Last>"):
                if inicio_faixa is None:
                    erro(f"{caminho}:{numero}: range end without its start")
                primeiro, mapeamento_primeiro = inicio_faixa
                inicio_faixa = None
                # A range line stands for every code point in it. None carries a
                # case mapping today; one that did would map every member to a
                # single code point, which makes no sense, so refuse rather than
                # guess what a future file means.
                if mapeamento is not None or mapeamento_primeiro is not None:
                    erro(f"{caminho}:{numero}: range {primeiro:04X}..{codigo:04X} "
                         "has an upper-case mapping; teach the generator what it means")
                continue
            if inicio_faixa is not None:
                erro(f"{caminho}:{numero}: range start not followed by its end")
            if mapeamento is not None and mapeamento != codigo:
                maiusculas[codigo] = mapeamento
    if inicio_faixa is not None:
        erro(f"{caminho}: file ends inside a range")
    return maiusculas


def le_propriedade(caminho, propriedade):
    """The set of code points listed with `propriedade` in a PropList-style file."""
    codigos = set()
    with open(caminho, encoding="utf-8") as f:
        for linha in f:
            dados = linha.split("#", 1)[0].strip()
            if not dados:
                continue
            faixa, nome = (parte.strip() for parte in dados.split(";"))
            if nome != propriedade:
                continue
            primeiro, _, ultimo = faixa.partition("..")
            codigos.update(range(int(primeiro, 16), int(ultimo or primeiro, 16) + 1))
    if not codigos:
        erro(f"{caminho}: no code point has {propriedade}")
    return codigos


def monta_tabelas(maiusculas, brancos, deslocamento):
    """Two-stage table for the given block size (1 << deslocamento code points).

    Only blocks up to the last one that holds any data are indexed; the lookup
    sends every higher block, including everything past U+10FFFF, to an extra
    stage-one entry that points at an all-neutral block.
    """
    valores = [(0, False)]  # index 0: no mapping, not white space
    indice_valor = {valores[0]: 0}
    ultimo = max(max(maiusculas), max(brancos))
    tamanho = 1 << deslocamento
    n_blocos = (ultimo >> deslocamento) + 1
    blocos = []
    indice_bloco = {}
    estagio1 = []
    for b in range(n_blocos + 1):  # the extra block is the neutral one
        bloco = []
        for c in range(b << deslocamento, (b + 1) << deslocamento):
            valor = (maiusculas.get(c, c) - c, c in brancos) if b < n_blocos else (0, False)
            if valor not in indice_valor:
                indice_valor[valor] = len(valores)
                valores.append(valor)
            bloco.append(indice_valor[valor])
        bloco = tuple(bloco)
        if bloco not in indice_bloco:
            indice_bloco[bloco] = len(blocos)
            blocos.append(bloco)
        estagio1.append(indice_bloco[bloco])
    if len(valores) > 256:
        erro(f"{len(valores)} distinct values no longer fit in one byte")
    estagio2 = [v for bloco in blocos for v in bloco]
    return {
        "deslocamento": deslocamento,
        "tamanho": tamanho,
        "n_blocos": n_blocos,
        "estagio1": estagio1,
        "estagio2": estagio2,
        "valores": valores,
    }


def tipo_indice(maximo):
    return "std::uint8_t" if maximo < 256 else "std::uint16_t"


def bytes_ocupados(t):
    largura1 = 1 if max(t["estagio1"]) < 256 else 2
    largura2 = 1 if len(t["valores"]) <= 256 else 2
    return (len(t["estagio1"]) * largura1 + len(t["estagio2"]) * largura2 +
            len(t["valores"]) * 4)


def confere(t, maiusculas, brancos):
    """Runs the lookup the C++ code does over every code point, and some beyond."""
    d, n = t["deslocamento"], t["n_blocos"]
    for c in list(range(ULTIMO_CODIGO + 1)) + [0x110000, 0x1FFFFF, 0xFFFFFFFF]:
        bloco = t["estagio1"][min(c >> d, n)]
        delta, branco = t["valores"][t["estagio2"][(bloco << d) | (c & (t["tamanho"] - 1))]]
        if c + delta != maiusculas.get(c, c) or branco != (c in brancos):
            erro(f"internal error: the tables disagree with the data at U+{c:04X}")


def lista_cpp(numeros, largura_campo, por_linha):
    linhas = []
    for i in range(0, len(numeros), por_linha):
        linhas.append("    " + " ".join(f"{n:>{largura_campo}}," for n in numeros[i:i + por_linha]))
    return "\n".join(linhas)


def escreve_cpp(t, versao, dados, arquivos):
    d = t["deslocamento"]
    valores = t["valores"]
    deltas = [delta for delta, _ in valores]
    brancos = [int(b) for _, b in valores]
    largura = max(len(str(x)) for x in t["estagio2"] + t["estagio1"])
    origem = ", ".join(arquivos)
    return f"""\
// GENERATED FILE - DO NOT EDIT BY HAND.
// Generated by `{COMANDO} --dados {dados}`
// (or `cmake --build --preset release --target gera_tabelas_unicode`)
// from {origem} of Unicode {versao}.
// To change the tables, change the generator and run it again.
#include "texto/unicode_tabelas.h"

#include <algorithm>
#include <cstdint>

namespace {{

// Two-stage table: the code point's top bits pick a block, its low {d} bits an
// entry in that block, and the entry indexes `delta_maiuscula` and `branco`.
// Blocks past the last one with any data, and everything beyond U+10FFFF, share
// the entry `estagio1[ultimo_bloco]`, whose block maps nothing.
constexpr unsigned deslocamento = {d};
constexpr std::uint32_t ultimo_bloco = {t["n_blocos"]};

// clang-format off
constexpr {tipo_indice(max(t["estagio1"]))} estagio1[{len(t["estagio1"])}] = {{
{lista_cpp(t["estagio1"], largura, 16)}
}};

constexpr {tipo_indice(len(valores) - 1)} estagio2[{len(t["estagio2"])}] = {{
{lista_cpp(t["estagio2"], largura, 16)}
}};

// Added to the code point to get its simple upper-case mapping.
constexpr std::int32_t delta_maiuscula[{len(valores)}] = {{
{lista_cpp(deltas, max(len(str(x)) for x in deltas), 10)}
}};

constexpr bool branco[{len(valores)}] = {{
{lista_cpp(brancos, 1, 16)}
}};
// clang-format on

unsigned indice(char32_t c) {{
  const std::uint32_t bloco = std::min<std::uint32_t>(c >> deslocamento, ultimo_bloco);
  return estagio2[estagio1[bloco] << deslocamento | (c & ((1u << deslocamento) - 1))];
}}

}} // namespace

const char versao_unicode_tabelas[] = "{versao}";

char32_t maiuscula_simples(char32_t c) {{ return c + char32_t(delta_maiuscula[indice(c)]); }}

bool espaco_branco(char32_t c) {{ return branco[indice(c)]; }}
"""


def main():
    analisador = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    analisador.add_argument("--dados", default="/usr/share/unicode",
                            help="folder holding UnicodeData.txt and PropList.txt")
    analisador.add_argument("--saida", default=os.path.join(
        os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "src", "unicode_tabelas.cpp"),
                            help="file to write (default: src/texto/unicode_tabelas.cpp)")
    analisador.add_argument("--versao", help="Unicode version of the data, for files "
                            "whose headers do not name it")
    args = analisador.parse_args()

    arquivos = ["UnicodeData.txt", "PropList.txt"]
    caminhos = [os.path.join(args.dados, a) for a in arquivos]
    for caminho in caminhos:
        if not os.path.isfile(caminho):
            erro(f"{caminho} not found (Debian: apt-get install unicode-data)")

    # UnicodeData.txt has no header; PropList.txt names its version in its first
    # line. Take the headers first, as they travel with the data.
    dos_cabecalhos = {v for v in map(le_versao_do_cabecalho, caminhos) if v}
    if len(dos_cabecalhos) > 1:
        erro(f"the data files disagree on their version: {sorted(dos_cabecalhos)}")
    versao = next(iter(dos_cabecalhos), None)
    if versao and args.versao and args.versao != versao:
        erro(f"--versao {args.versao} but the data files say {versao}")
    versao = versao or args.versao or versao_do_pacote()
    if not versao:
        erro("cannot tell the Unicode version of the data; pass --versao")

    maiusculas = le_unicode_data(caminhos[0])
    brancos = le_propriedade(caminhos[1], "White_Space")

    # Pick the block size that gives the smallest tables.
    tabelas = min((monta_tabelas(maiusculas, brancos, d) for d in range(4, 10)),
                  key=bytes_ocupados)
    confere(tabelas, maiusculas, brancos)

    texto = escreve_cpp(tabelas, versao, args.dados, arquivos)
    with open(args.saida, "w", encoding="utf-8") as f:
        f.write(texto)
    print(f"gera_tabelas_unicode: Unicode {versao}, {len(maiusculas)} upper-case mappings, "
          f"{len(brancos)} white-space code points, blocks of {tabelas['tamanho']}, "
          f"{bytes_ocupados(tabelas)} bytes of tables -> {args.saida}")


if __name__ == "__main__":
    main()
