// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace talumo::batch {

// What --help prints. The manual page says the same at length.
inline constexpr std::string_view kUsage = R"(Uso:
  talumo-cli [--json] [--] PalMD-PalME Fi-Enp SfzD-SfzE B-L
  talumo-cli --relatorio caso.pdf --caso ID [dados do relatório] [--json] PalMD-PalME Fi-Enp SfzD-SfzE B-L
  talumo-cli --relatorio caso.pdf --laboratorio lab.txt --caso-arquivo caso.txt [--assinar APELIDO] ...
  talumo-cli --csv entrada.csv [-o saida.csv] [--separador-saida S] [--decimal-saida D] [--threads N]
  talumo-cli --csv entrada.csv --validar [--json] [-o saida.csv]
  talumo-cli --entrada colecao.xlsx|.ods|.csv [--planilha NOME] [-o saida.xlsx|saida.csv]
  talumo-cli --constantes | --help | --version

Estima o sexo de um crânio seco a partir de quatro distâncias em milímetros, pelos três métodos
do TALUMO: regressão logística, par de funções discriminantes e limites de confiança.

Um crânio:
  As quatro medidas, na ordem acima, são lidas como nas janelas do programa (só o ponto
  separa decimais: "33,5" é lido como 33). Mostra as frases de resultado, o logito e a
  probabilidade, com o separador decimal do sistema. Valores negativos vêm depois de --.

Opções:
  --json                 resultado (ou a validação) como um objeto JSON
  --csv ARQUIVO          estima cada linha de um arquivo CSV ("-" é a entrada padrão)
  --entrada ARQUIVO      estima cada linha de uma planilha XLSX ou ODS (ou de um CSV)
  --planilha NOME        a folha da planilha a ler (sem a opção: a primeira)
  --formato-saida F      csv ou xlsx (sem a opção: xlsx se -o termina em .xlsx)
  -o, --saida ARQUIVO    grava o CSV estimado em ARQUIVO (sem -o: na saída padrão)
  --separador-saida S    separador do CSV gravado: virgula, ponto-e-virgula ou tab
                         (sem a opção: o da entrada)
  --decimal-saida D      separador decimal do CSV gravado: virgula ou ponto (sem a
                         opção: vírgula com ponto-e-vírgula, ponto com os outros)
  --temporarios LUGAR    onde a saída XLSX guarda os dados temporários (cerca de 2 KB
                         por linha): uma PASTA ou memoria (sem a opção: $TMPDIR ou /tmp)
  --threads N            quantos núcleos estimam um CSV (sem a opção: todos; 1: um só,
                         linha a linha); o resultado é o mesmo
  --validar              compara os vereditos com a coluna "sexo" (ou "sex") do arquivo
  --relatorio ARQUIVO    grava um relatório do caso em PDF
  --caso ID              identificação do caso, no relatório
  --examinador TEXTO     nome do examinador, no relatório
  Outros dados do relatório (o que faltar sai como uma linha para preencher à mão):
  --instituicao TEXTO    instituição ou laboratório, no cabeçalho
  --registro TEXTO       registro profissional do examinador, junto da assinatura
  --medido-por TEXTO     quem mediu
  --instrumento TEXTO    instrumento de medida
  --local TEXTO          local do exame
  --data-exame DATA      dia do exame: AAAA-MM-DD ou DD/MM/AAAA
  --observacoes TEXTO    descrição do crânio, estado e observações (até 5000 caracteres)
  --observacoes-arquivo ARQUIVO
                         as observações lidas de um arquivo de texto UTF-8
  --laboratorio ARQUIVO  os campos fixos do laboratório, um "campo: valor" por linha
  --caso-arquivo ARQUIVO os campos do caso, no mesmo formato (vale sobre o do laboratório;
                         as opções valem sobre os dois); os quesitos só vêm de um arquivo
  --numero-relatorio T   número do relatório (sem a opção: o caso, a data e a hora)
  --endereco TEXTO       endereço do laboratório
  --autoridade TEXTO     autoridade requisitante
  --requisicao TEXTO     número do ofício ou documento de requisição
  --vestigio TEXTO       identificação do vestígio (o crânio)
  --data-recebimento DATA  dia em que o crânio foi recebido
  --revisor TEXTO        revisor técnico
  --conclusao TEXTO      conclusão, nas palavras do examinador
  --faixa-indecisa "A a B"  faixa de P em que a logística não decide (ex.: "0,45 a 0,55")
  --validacao ARQUIVO    a validação do laboratório (saída de --validar --json)
  --data-validacao DATA  dia em que a validação foi feita
  --assinar APELIDO      assina o PDF com o certificado APELIDO de um banco NSS ou token
  --nss PASTA            o banco NSS (sem a opção: ~/.pki/nssdb)
  --pin-fd N             lê o PIN do descritor de arquivo N (sem a opção: pergunta no terminal)
  --constantes           mostra as constantes de referência e a sua soma SHA-256
  -h, --help             mostra esta ajuda
  -V, --version          mostra a versão

Para uma planilha com configurações brasileiras: -o saida.xlsx (números são números), ou em
CSV --separador-saida ponto-e-virgula --decimal-saida virgula.

Estado de saída: 0 tudo feito; 1 alguma linha do CSV com erro (a saída foi gravada);
2 nada pôde ser feito (argumentos inválidos, arquivo ausente, ilegível, vazio ou sem as quatro
colunas de medidas, ou uma saída que não pôde ser gravada). Fora o 0, sempre com uma mensagem.
Documentação completa: man talumo-cli.
)";

} // namespace talumo::batch
