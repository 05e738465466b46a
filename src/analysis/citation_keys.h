#pragma once
// The citation keys that the option packs hand to the caption engine, which
// resolves each against its citation list. Every key here must exist there.

namespace zova::citation {

inline constexpr char NeiGojobori[] = "NeiGojoboriCitation";                  // Nei and Gojobori 1986
inline constexpr char ModifiedNeiGojobori[] = "ModifiedNeiGojoboriCitation";  // Zhang et al. 1998
inline constexpr char LiWuLuo[] = "LiWuLuoCitation";                          // Li et al. 1985
inline constexpr char PamiloBianchiLi[] = "PamiloBianchiLiCitation";          // Pamilo and Bianchi 1993
inline constexpr char NeiKumar2000[] = "NeiKumar2000Citation";                // Nei and Kumar 2000
inline constexpr char TajimaNei[] = "TajimaNeiCitation";                      // Tajima and Nei 1984
inline constexpr char Felsenstein1981[] = "Felsenstein1981Citation";          // Felsenstein 1981
inline constexpr char HKY[] = "HKYCitation";                                  // Hasegawa et al. 1985
inline constexpr char TamuraNei[] = "TamuraNeiCitation";                      // Tamura and Nei 1993
inline constexpr char Poisson[] = "PoissonCitation";                          // Zuckerkandl and Pauling 1965
inline constexpr char JTT[] = "JTTCitation";                                  // Jones et al. 1992
inline constexpr char Dayhoff[] = "DayhoffCitation";                          // Dayhoff 1979
inline constexpr char MtREV[] = "mtREVCitation";                              // Adachi and Hasegawa 1996
inline constexpr char CpREV[] = "cpREVCitation";                              // Adachi et al. 2000
inline constexpr char RtREV[] = "rtREVCitation";                              // Dimmic et al. 2002
inline constexpr char WAG[] = "WAGCitation";                                  // Whelan and Goldman 2001
inline constexpr char LG[] = "LGCitation";                                    // Le and Gascuel 2008
inline constexpr char JukesCantor[] = "JCCitation";                           // Jukes and Cantor 1969
inline constexpr char Kimura2Parameter[] = "K2PCitation";                     // Kimura 1980
inline constexpr char Tamura3Parameter[] = "T92Citation";                     // Tamura 1992
inline constexpr char LogDet[] = "LogDetCitation";                            // Tamura and Kumar 2002
inline constexpr char MCL[] = "MCLCitation";                                  // Tamura et al. 2004

inline constexpr char NJ[] = "NJCitation";                  // Saitou and Nei 1987
inline constexpr char UPGMA[] = "UPGMACitation";            // Sneath and Sokal 1973
inline constexpr char ME[] = "MECitation";                  // Rzhetsky and Nei 1992
inline constexpr char MP[] = "MPCitation";                  // Eck and Dayhoff 1966
inline constexpr char OLS[] = "OLSCitation";                // Rzhetsky and Nei 1993
inline constexpr char QuenbyTree[] = "QuenbyTreeCitation";  // the personal-genome service's tree method, 2011

}  // namespace zova::citation
