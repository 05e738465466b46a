// Published amino-acid replacement tables and default frequencies; see
// aa_model_tables.h for the state order and the table forms. Values are
// written exactly as published, each pair once: the tables are symmetric, so
// each is given as its lower triangle, row by row as the publications and
// PAML's files list them, and built into the full square.

#include "common/aa_model_tables.h"

#include <cstddef>

namespace zova {

namespace {

constexpr size_t AATrianglePairs = AAModelNoOfStates * (AAModelNoOfStates - 1) / 2;

// The square of a lower triangle (1,0); (2,0), (2,1); ...; (19,0) .. (19,18), with a zero diagonal.
template <size_t N>
constexpr TAAMatrix SymmetricTable(const long double (&Lower)[N]) {
  static_assert(N == AATrianglePairs, "a table lists 190 pairs");
  TAAMatrix m{};
  size_t k = 0;
  for (size_t i = 1; i < AAModelNoOfStates; ++i)
    for (size_t j = 0; j < i; ++j) m[i][j] = m[j][i] = Lower[k++];
  return m;
}

// A rounded published list divided by its sum: the probabilities the
// models use.
constexpr TAAFrequencies Normalized(const TAAFrequencies& Published) {
  long double sum = 0.0L;
  for (long double f : Published) sum += f;
  TAAFrequencies f{};
  for (size_t i = 0; i < f.size(); ++i) f[i] = Published[i] / sum;
  return f;
}

}  // namespace

// Dayhoff, M.O., Schwartz, R.M., Orcutt, B.C. (1978). A model of evolutionary change in proteins.
// Atlas of Protein Sequence and Structure 5 (Suppl. 3): 345-352. Accepted point mutations (x10),
// Figure 80; frequencies: the 4-decimal rounding of the Dayhoff frequencies (Kosiol & Goldman 2005).
constinit const TAAMatrix DayhoffMatrix = SymmetricTable({
    30, 109, 17, 154, 0, 532, 33, 10, 0, 0, 93, 120, 50, 76, 0, 266, 0, 94, 831, 0, 422, 579, 10, 156, 162, 10, 30,
    112, 21, 103, 226, 43, 10, 243, 23, 10, 66, 30, 36, 13, 17, 8, 35, 0, 3, 95, 17, 37, 0, 0, 75, 15, 17, 40, 253,
    57, 477, 322, 85, 0, 147, 104, 60, 23, 43, 39, 29, 17, 0, 0, 0, 20, 7, 7, 0, 57, 207, 90, 20, 7, 7, 0, 0, 0, 0,
    17, 20, 90, 167, 0, 17, 345, 67, 27, 10, 10, 93, 40, 49, 50, 7, 43, 43, 4, 7, 772, 137, 432, 98, 117, 47, 86, 450,
    26, 20, 32, 168, 20, 40, 269, 590, 20, 169, 57, 10, 37, 31, 50, 14, 129, 52, 200, 28, 10, 73, 696, 0, 27, 3, 0, 0,
    0, 0, 0, 3, 0, 13, 0, 0, 10, 0, 17, 0, 20, 3, 36, 0, 30, 0, 10, 0, 40, 13, 23, 10, 0, 260, 0, 22, 23, 6, 365, 20,
    13, 17, 33, 27, 37, 97, 30, 661, 303, 17, 77, 10, 50, 43, 186, 0, 17});
constexpr TAAFrequencies DayhoffPublishedFreq = {
    0.0871L, 0.0409L, 0.0404L, 0.0469L, 0.0335L, 0.0383L, 0.0495L, 0.0886L, 0.0336L, 0.0369L,
    0.0854L, 0.0805L, 0.0148L, 0.0398L, 0.0507L, 0.0696L, 0.0585L, 0.0105L, 0.0299L, 0.0647L};

// Jones, D.T., Taylor, W.R., Thornton, J.M. (1992). The rapid generation of mutation data
// matrices from protein sequences. CABIOS 8: 275-282. Accepted point mutations; frequencies: the
// 4-decimal rounding of the JTT-DCMut frequencies (Kosiol & Goldman 2005).
constinit const TAAMatrix JTTMatrix = SymmetricTable({
    247, 216, 116, 386, 48, 1433, 106, 125, 32, 13, 208, 750, 159, 130, 9, 600, 119, 180, 2914, 8, 1027, 1183, 614,
    291, 577, 98, 84, 610, 46, 446, 466, 144, 40, 635, 41, 41, 173, 76, 130, 37, 19, 20, 43, 25, 26, 257, 205, 63, 34,
    36, 314, 65, 56, 134, 1324, 200, 2348, 758, 102, 7, 858, 754, 142, 85, 75, 94, 100, 61, 39, 27, 23, 52, 30, 27,
    21, 704, 974, 103, 51, 16, 15, 8, 66, 9, 13, 18, 50, 196, 1093, 7, 49, 901, 217, 31, 39, 15, 395, 71, 93, 157, 31,
    578, 77, 23, 36, 2413, 413, 1738, 244, 353, 182, 156, 1131, 138, 172, 436, 228, 54, 309, 1138, 2440, 230, 693,
    151, 66, 149, 142, 164, 76, 930, 172, 398, 343, 39, 412, 2258, 11, 109, 2, 5, 38, 12, 12, 69, 5, 12, 82, 9, 8, 37,
    6, 36, 8, 41, 46, 114, 89, 164, 40, 15, 15, 514, 61, 84, 20, 17, 850, 22, 164, 45, 41, 1766, 69, 55, 127, 99, 58,
    226, 276, 22, 3938, 1261, 58, 559, 189, 84, 219, 526, 27, 42});
constexpr TAAFrequencies JTTPublishedFreq = {
    0.0769L, 0.0511L, 0.0425L, 0.0513L, 0.0203L, 0.0411L, 0.0618L, 0.0747L, 0.0230L, 0.0526L,
    0.0911L, 0.0595L, 0.0234L, 0.0405L, 0.0505L, 0.0682L, 0.0585L, 0.0143L, 0.0323L, 0.0664L};

// Adachi, J., Hasegawa, M. (1996). Model of amino acid substitution in proteins encoded by
// mitochondrial DNA. J. Mol. Evol. 42: 459-468. Exchangeabilities as integers: 10 x the relative
// rates normalised to a lower-triangle sum of 10000 (minimum 1), rounded half up.
constinit const TAAMatrix mtREV24Matrix = SymmetricTable({
    122, 142, 70, 93, 10, 4181, 315, 544, 310, 10, 10, 1163, 913, 291, 396, 51, 10, 332, 3071, 10, 1650, 635, 121,
    281, 299, 162, 36, 149, 73, 870, 2611, 600, 745, 3065, 259, 10, 508, 10, 143, 23, 330, 44, 17, 31, 65, 134, 82,
    80, 10, 135, 209, 10, 13, 60, 1732, 44, 744, 3204, 12, 10, 2450, 1652, 120, 672, 103, 78, 747, 10, 344, 10, 33,
    249, 10, 10, 63, 2726, 2829, 481, 34, 25, 80, 26, 373, 101, 14, 10, 253, 446, 1137, 34, 478, 286, 124, 386, 71,
    165, 723, 68, 10, 321, 109, 211, 264, 99, 91, 2041, 32, 2602, 363, 1458, 285, 288, 663, 408, 251, 387, 557, 585,
    338, 894, 2530, 11, 1255, 147, 947, 500, 78, 59, 236, 1939, 665, 718, 2780, 178, 675, 3143, 10, 116, 56, 105, 177,
    10, 10, 57, 37, 10, 171, 126, 114, 41, 22, 203, 53, 34, 10, 1007, 112, 1341, 204, 69, 17, 3527, 132, 232, 269,
    210, 2450, 85, 342, 204, 138, 1027, 40, 10, 10, 10, 100, 111, 13, 10, 6437, 482, 10, 2040, 33, 43, 10, 1077, 28,
    10});
constexpr TAAFrequencies mtREV24PublishedFreq = {
    0.072L, 0.019L, 0.039L, 0.019L, 0.006L, 0.025L, 0.024L, 0.056L, 0.028L, 0.088L,
    0.169L, 0.023L, 0.054L, 0.061L, 0.054L, 0.072L, 0.086L, 0.029L, 0.033L, 0.043L};

// Adachi, J., Waddell, P.J., Martin, W., Hasegawa, M. (2000). Plastid genome phylogeny and a
// model of amino acid substitution for proteins encoded by chloroplast DNA. J. Mol. Evol. 50:
// 348-358. The symmetric exchangeability integers of the published model (protml 2.3b6), used
// directly; the column-scaled integer form with folded-in frequencies is not publicly available.
constinit const TAAMatrix cpREVMatrix = SymmetricTable({
    105, 227, 357, 175, 43, 4435, 669, 823, 538, 10, 157, 1745, 768, 400, 10, 499, 152, 1055, 3691, 10, 3122, 665,
    243, 653, 431, 303, 133, 379, 66, 715, 1405, 331, 441, 1269, 162, 19, 145, 136, 168, 10, 280, 92, 148, 40, 29,
    197, 203, 113, 10, 396, 286, 82, 20, 66, 1745, 236, 4482, 2430, 412, 48, 3313, 2629, 263, 305, 345, 218, 185, 125,
    61, 47, 159, 202, 113, 21, 10, 1772, 1351, 193, 68, 53, 97, 22, 726, 10, 145, 25, 127, 454, 1268, 72, 327, 490,
    87, 173, 170, 285, 323, 185, 28, 152, 117, 219, 302, 100, 43, 2440, 385, 2085, 590, 2331, 396, 568, 691, 303, 216,
    516, 868, 93, 487, 1202, 1340, 314, 1393, 266, 576, 241, 369, 92, 32, 1040, 156, 918, 645, 148, 260, 2151, 14,
    230, 40, 18, 435, 53, 63, 82, 69, 42, 159, 10, 86, 468, 49, 73, 29, 56, 323, 754, 281, 1466, 391, 142, 10, 1971,
    89, 189, 247, 215, 2370, 97, 522, 71, 346, 968, 92, 83, 75, 592, 54, 200, 91, 25, 4797, 865, 249, 475, 317, 122,
    167, 760, 10, 119});
constexpr TAAFrequencies cpREVPublishedFreq = {
    0.0755L, 0.0621L, 0.0410L, 0.0371L, 0.0091L, 0.0382L, 0.0495L, 0.0838L, 0.0246L, 0.0806L,
    0.1011L, 0.0504L, 0.0220L, 0.0506L, 0.0431L, 0.0622L, 0.0543L, 0.0181L, 0.0307L, 0.0660L};

// Dimmic, M.W., Rest, J.S., Mindell, D.P., Goldstein, R.A. (2002). rtREV: an amino acid
// substitution matrix for inference of retrovirus and reverse transcriptase phylogeny. J. Mol.
// Evol. 55: 65-73.
constinit const TAAMatrix rtREVMatrix = SymmetricTable({
    34, 51, 35, 10, 30, 384, 439, 92, 128, 1, 32, 221, 236, 78, 70, 81, 10, 79, 542, 1, 372, 135, 41, 94, 61, 48, 18,
    70, 30, 90, 320, 91, 124, 387, 34, 68, 1, 24, 35, 1, 104, 33, 1, 1, 34, 45, 18, 15, 5, 110, 54, 21, 3, 51, 385,
    38, 593, 123, 20, 16, 309, 141, 30, 76, 34, 23, 235, 57, 1, 1, 156, 158, 1, 37, 116, 375, 581, 134, 1, 7, 49, 1,
    70, 1, 1, 7, 141, 64, 179, 14, 247, 97, 24, 33, 55, 1, 68, 52, 17, 44, 10, 22, 43, 1, 11, 460, 102, 294, 136, 75,
    225, 95, 152, 183, 4, 24, 77, 1, 20, 134, 258, 64, 148, 55, 117, 146, 82, 7, 49, 72, 25, 110, 131, 69, 62, 671, 5,
    13, 16, 1, 55, 10, 17, 23, 48, 39, 47, 6, 111, 182, 9, 14, 1, 55, 47, 28, 1, 131, 45, 1, 21, 307, 26, 64, 1, 74,
    1017, 14, 31, 34, 176, 197, 29, 21, 6, 295, 36, 35, 3, 1, 1048, 112, 19, 236, 92, 25, 39, 196, 26, 59});
constexpr TAAFrequencies rtREVPublishedFreq = {
    0.0646L, 0.0453L, 0.0376L, 0.0422L, 0.0114L, 0.0606L, 0.0607L, 0.0639L, 0.0273L, 0.0679L,
    0.1018L, 0.0751L, 0.015L, 0.0287L, 0.0681L, 0.0488L, 0.0622L, 0.0251L, 0.0318L, 0.0619L};

// Whelan, S., Goldman, N. (2001). A general empirical model of protein evolution derived from
// multiple protein families using a maximum-likelihood approach. Mol. Biol. Evol. 18: 691-699.
constinit const TAAMatrix WAGMatrix = SymmetricTable({
    0.551571L, 0.509848L, 0.635346L, 0.738998L, 0.147304L, 5.429420L, 1.027040L, 0.528191L, 0.265256L, 0.0302949L,
    0.908598L, 3.035500L, 1.543640L, 0.616783L, 0.0988179L, 1.582850L, 0.439157L, 0.947198L, 6.174160L, 0.021352L,
    5.469470L, 1.416720L, 0.584665L, 1.125560L, 0.865584L, 0.306674L, 0.330052L, 0.567717L, 0.316954L, 2.137150L,
    3.956290L, 0.930676L, 0.248972L, 4.294110L, 0.570025L, 0.249410L, 0.193335L, 0.186979L, 0.554236L, 0.039437L,
    0.170135L, 0.113917L, 0.127395L, 0.0304501L, 0.138190L, 0.397915L, 0.497671L, 0.131528L, 0.0848047L, 0.384287L,
    0.869489L, 0.154263L, 0.0613037L, 0.499462L, 3.170970L, 0.906265L, 5.351420L, 3.012010L, 0.479855L, 0.0740339L,
    3.894900L, 2.584430L, 0.373558L, 0.890432L, 0.323832L, 0.257555L, 0.893496L, 0.683162L, 0.198221L, 0.103754L,
    0.390482L, 1.545260L, 0.315124L, 0.174100L, 0.404141L, 4.257460L, 4.854020L, 0.934276L, 0.210494L, 0.102711L,
    0.0961621L, 0.0467304L, 0.398020L, 0.0999208L, 0.0811339L, 0.049931L, 0.679371L, 1.059470L, 2.115170L, 0.088836L,
    1.190630L, 1.438550L, 0.679489L, 0.195081L, 0.423984L, 0.109404L, 0.933372L, 0.682355L, 0.243570L, 0.696198L,
    0.0999288L, 0.415844L, 0.556896L, 0.171329L, 0.161444L, 3.370790L, 1.224190L, 3.974230L, 1.071760L, 1.407660L,
    1.028870L, 0.704939L, 1.341820L, 0.740169L, 0.319440L, 0.344739L, 0.967130L, 0.493905L, 0.545931L, 1.613280L,
    2.121110L, 0.554413L, 2.030060L, 0.374866L, 0.512984L, 0.857928L, 0.822765L, 0.225833L, 0.473307L, 1.458160L,
    0.326622L, 1.386980L, 1.516120L, 0.171903L, 0.795384L, 4.378020L, 0.113133L, 1.163920L, 0.0719167L, 0.129767L,
    0.717070L, 0.215737L, 0.156557L, 0.336983L, 0.262569L, 0.212483L, 0.665309L, 0.137505L, 0.515706L, 1.529640L,
    0.139405L, 0.523742L, 0.110864L, 0.240735L, 0.381533L, 1.086000L, 0.325711L, 0.543833L, 0.227710L, 0.196303L,
    0.103604L, 3.873440L, 0.420170L, 0.398618L, 0.133264L, 0.428437L, 6.454280L, 0.216046L, 0.786993L, 0.291148L,
    2.485390L, 2.006010L, 0.251849L, 0.196246L, 0.152335L, 1.002140L, 0.301281L, 0.588731L, 0.187247L, 0.118358L,
    7.821300L, 1.800340L, 0.305434L, 2.058450L, 0.649892L, 0.314887L, 0.232739L, 1.388230L, 0.365369L, 0.314730L});
constexpr TAAFrequencies WAGPublishedFreq = {
    0.0866279L, 0.043972L, 0.0390894L, 0.0570451L, 0.0193078L, 0.0367281L, 0.0580589L, 0.0832518L, 0.0244313L, 0.048466L,
    0.086209L, 0.0620286L, 0.0195027L, 0.0384319L, 0.0457631L, 0.0695179L, 0.0610127L, 0.0143859L, 0.0352742L, 0.0708956L};

// Le, S.Q., Gascuel, O. (2008). An improved general amino acid replacement matrix. Mol. Biol.
// Evol. 25: 1307-1320.
constinit const TAAMatrix LGMatrix = SymmetricTable({
    0.425093L, 0.276818L, 0.751878L, 0.395144L, 0.123954L, 5.076149L, 2.489084L, 0.534551L, 0.528768L, 0.062556L,
    0.969894L, 2.807908L, 1.695752L, 0.523386L, 0.084808L, 1.038545L, 0.363970L, 0.541712L, 5.243870L, 0.003499L,
    4.128591L, 2.066040L, 0.390192L, 1.437645L, 0.844926L, 0.569265L, 0.267959L, 0.348847L, 0.358858L, 2.426601L,
    4.509238L, 0.927114L, 0.640543L, 4.813505L, 0.423881L, 0.311484L, 0.149830L, 0.126991L, 0.191503L, 0.010690L,
    0.320627L, 0.072854L, 0.044265L, 0.008705L, 0.108882L, 0.395337L, 0.301848L, 0.068427L, 0.015076L, 0.594007L,
    0.582457L, 0.069673L, 0.044261L, 0.366317L, 4.145067L, 0.536518L, 6.326067L, 2.145078L, 0.282959L, 0.013266L,
    3.234294L, 1.807177L, 0.296636L, 0.697264L, 0.159069L, 0.137500L, 1.124035L, 0.484133L, 0.371004L, 0.025548L,
    0.893680L, 1.672569L, 0.173735L, 0.139538L, 0.442472L, 4.273607L, 6.312358L, 0.656604L, 0.253701L, 0.052722L,
    0.089525L, 0.017416L, 1.105251L, 0.035855L, 0.018811L, 0.089586L, 0.682139L, 1.112727L, 2.592692L, 0.023918L,
    1.798853L, 1.177651L, 0.332533L, 0.161787L, 0.394456L, 0.075382L, 0.624294L, 0.419409L, 0.196961L, 0.508851L,
    0.078281L, 0.249060L, 0.390322L, 0.099849L, 0.094464L, 4.727182L, 0.858151L, 4.008358L, 1.240275L, 2.784478L,
    1.223828L, 0.611973L, 1.739990L, 0.990012L, 0.064105L, 0.182287L, 0.748683L, 0.346960L, 0.361819L, 1.338132L,
    2.139501L, 0.578987L, 2.000679L, 0.425860L, 1.143480L, 1.080136L, 0.604545L, 0.129836L, 0.584262L, 1.033739L,
    0.302936L, 1.136863L, 2.020366L, 0.165001L, 0.571468L, 6.472279L, 0.180717L, 0.593607L, 0.045376L, 0.029890L,
    0.670128L, 0.236199L, 0.077852L, 0.268491L, 0.597054L, 0.111660L, 0.619632L, 0.049906L, 0.696175L, 2.457121L,
    0.095131L, 0.248862L, 0.140825L, 0.218959L, 0.314440L, 0.612025L, 0.135107L, 1.165532L, 0.257336L, 0.120037L,
    0.054679L, 5.306834L, 0.232523L, 0.299648L, 0.131932L, 0.481306L, 7.803902L, 0.089613L, 0.400547L, 0.245841L,
    3.151815L, 2.547870L, 0.170887L, 0.083688L, 0.037967L, 1.959291L, 0.210332L, 0.245034L, 0.076701L, 0.119013L,
    10.649107L, 1.702745L, 0.185202L, 1.898718L, 0.654683L, 0.296501L, 0.098369L, 2.188158L, 0.189510L, 0.249313L});
constexpr TAAFrequencies LGPublishedFreq = {
    0.079066L, 0.055941L, 0.041977L, 0.053052L, 0.012937L, 0.040767L, 0.071586L, 0.057337L, 0.022355L, 0.062157L,
    0.099081L, 0.064600L, 0.022951L, 0.042302L, 0.044040L, 0.061197L, 0.053287L, 0.012066L, 0.034155L, 0.069147L};

constinit const TAAFrequencies DayhoffFreq = Normalized(DayhoffPublishedFreq);
constinit const TAAFrequencies JTTFreq = Normalized(JTTPublishedFreq);
constinit const TAAFrequencies mtREV24Freq = Normalized(mtREV24PublishedFreq);
constinit const TAAFrequencies cpREVFreq = Normalized(cpREVPublishedFreq);
constinit const TAAFrequencies rtREVFreq = Normalized(rtREVPublishedFreq);
constinit const TAAFrequencies WAGFreq = Normalized(WAGPublishedFreq);
constinit const TAAFrequencies LGFreq = Normalized(LGPublishedFreq);

const TAAMatrix PoissonMatrix = [] {
  TAAMatrix m{};
  for (int i = 0; i < AAModelNoOfStates; ++i)
    for (int j = 0; j < AAModelNoOfStates; ++j) m[static_cast<size_t>(i)][static_cast<size_t>(j)] = i == j ? 0.0L : 1.0L;
  return m;
}();
const TAAFrequencies PoissonFreq = [] {
  TAAFrequencies f{};
  f.fill(0.05L);
  return f;
}();

const std::array<TAAModelTable, 7>& AAModelTables() {
  static const std::array<TAAModelTable, 7> Tables = {{
      {"Dayhoff", TAAModelTableForm::Counts, &DayhoffMatrix, &DayhoffFreq, &DayhoffPublishedFreq},
      {"JTT", TAAModelTableForm::Counts, &JTTMatrix, &JTTFreq, &JTTPublishedFreq},
      {"mtREV24", TAAModelTableForm::Direct, &mtREV24Matrix, &mtREV24Freq, &mtREV24PublishedFreq},
      {"cpREV", TAAModelTableForm::Direct, &cpREVMatrix, &cpREVFreq, &cpREVPublishedFreq},
      {"rtREV", TAAModelTableForm::Direct, &rtREVMatrix, &rtREVFreq, &rtREVPublishedFreq},
      {"WAG", TAAModelTableForm::Direct, &WAGMatrix, &WAGFreq, &WAGPublishedFreq},
      {"LG", TAAModelTableForm::Direct, &LGMatrix, &LGFreq, &LGPublishedFreq}
  }};
  return Tables;
}

}  // namespace zova
