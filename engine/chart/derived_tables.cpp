/*
 * Holds the bilingual text tables for derived charts and builds two kinds of JSON pieces from
 * them. root_house_theme and house_meanings_row index fixed constexpr tables by root minus one and
 * return a reference or a fixed-extent span into static storage, so what they return stays valid
 * for the whole program. A row of meanings can then go through bilingual_label_map, which numbers
 * it into an object of en/it pairs. derived_house_cusps builds whole-sign house objects straight
 * from the zodiac sign table, one per sign index. No state is kept between calls.
 */
#include "engine/chart/derived_tables.hpp"

#include <array>
#include <cstdint>
#include <string>

#include "engine/chart/zodiac.hpp"

namespace pv {
namespace {

// Row R is radix house R as root.
constexpr std::array<BilingualText, 12> root_house_themes{{
    {"Self & Vitality", "Sé & Vitalità"},
    {"Finances & Assets", "Finanze & Risorse"},
    {"Siblings & Communication", "Fratelli & Comunicazione"},
    {"Father, Home & Roots", "Padre, Famiglia & Radici"},
    {"Children & Creativity", "Figli & Creatività"},
    {"Health, Work & Pets", "Salute, Lavoro & Animali"},
    {"Partner, Spouse & Associates", "Partner, Coniuge & Soci"},
    {"Shared Resources & Crises", "Risorse Condivise & Crisi"},
    {"Higher Studies, Travels & In-Laws", "Studi Superiori, Viaggi & Suoceri"},
    {"Mother, Career & Honors", "Madre, Carriera & Successo"},
    {"Friends & Aspirations", "Amici & Aspirazioni"},
    {"Secrets & Hidden Enemies", "Segreti & Nemici Nascosti"},
}};

// Row R - 1 holds radix house R taken as root, and column d - 1 within that row holds the meaning
// of derived house d. Row 1 (index 0) is the plain natal reading. Both extents are fixed at twelve
// by the array type, which is what lets a row be handed out as a span of exactly twelve. For
// example, root 7 and derived house 4 read house_meanings[6][3], the partner's parents, family and
// home.
constexpr std::array<std::array<BilingualText, 12>, 12> house_meanings{{
    // R = 1
    {{
        {"Self & Physical Body", "Sé & Corpo Fisico"},
        {"Personal Finances & Assets", "Finanze Personali & Risorse"},
        {"Siblings & Immediate Environment", "Fratelli & Ambiente Immediato"},
        {"Home, Father & Foundations", "Casa, Padre & Fondamenta"},
        {"Children, Romance & Pleasures", "Figli, Amore & Piaceri"},
        {"Health, Daily Work & Subordinates", "Salute, Lavoro Quotidiano & Collaboratori"},
        {"Spouse, Partners & Open Rivals", "Coniuge, Soci & Rivali Dichiarati"},
        {"Shared Resources, Crises & Transformation", "Risorse Condivise, Crisi & Trasformazione"},
        {"Higher Wisdom, Travels & Spirituality", "Saggezza Superiore, Viaggi & Spiritualità"},
        {"Mother, Career & Public Reputation", "Madre, Carriera & Reputazione Pubblica"},
        {"Friends, Benefactors & Hopes", "Amici, Benefattori & Speranze"},
        {"Subconscious, Secrets & Solitude", "Inconscio, Segreti & Solitudine"},
    }},
    // R = 2
    {{
        {"Movable Wealth & Capital", "Beni Mobili & Capitale"},
        {"Returns on Assets & Profits", "Rendimenti & Profitti"},
        {"Financial Documents & Contracts", "Documenti Finanziari & Contratti"},
        {"Real Estate Capital & Savings", "Capitale Immobiliare & Risparmi"},
        {"Financial Speculations & Risk", "Speculazioni Finanziarie & Rischio"},
        {"Maintenance Costs & Financial Burdens", "Costi di Mantenimento & Oneri"},
        {"Business Partners & Deals", "Partner Commerciali & Trattative"},
        {"Financial Losses & Debt Crises", "Perdite Finanziarie & Crisi di Debito"},
        {"Foreign Investments & Global Trade", "Investimenti Esteri & Commercio Globale"},
        {"Financial Standing & Credit Reputation", "Solidità Finanziaria & Reputazione Creditizia"},
        {"Dividends & Investment Incomes", "Dividendi & Rendite da Investimento"},
        {"Hidden Assets & Secret Accounts", "Beni Nascosti & Conti Segreti"},
    }},
    // R = 3
    {{
        {"Sibling, Relative or Neighbor", "Fratello/Sorella, Parente o Vicino"},
        {"Sibling's Wealth & Possessions", "Beni & Risorse del Fratello"},
        {"Sibling's Siblings & Communication", "Fratelli del Fratello & Comunicazione"},
        {"Sibling's Home, Land & Roots", "Casa & Radici del Fratello"},
        {"Sibling's Children (Nieces/Nephews)", "Figli del Fratello (Nipoti)"},
        {"Sibling's Health & Daily Tasks", "Salute & Lavoro del Fratello"},
        {"Sibling's Spouse & Partnerships", "Coniuge & Soci del Fratello"},
        {"Sibling's Crises & Inherited Assets", "Crisi & Eredità del Fratello"},
        {"Sibling's Higher Education & Beliefs", "Studi Superiori & Viaggi del Fratello"},
        {"Sibling's Career & Public Status", "Carriera & Status del Fratello"},
        {"Sibling's Friends & Aspirations", "Amici & Aspirazioni del Fratello"},
        {"Sibling's Secrets & Hidden Troubles", "Segreti & Difficoltà Nascoste del Fratello"},
    }},
    // R = 4
    {{
        {"Father, Ancestor or Homeland", "Padre, Antenato o Patria"},
        {"Father's Wealth & Movable Goods", "Beni & Denaro del Padre"},
        {"Father's Siblings (Paternal Uncles/Aunts)", "Fratelli del Padre (Zii Paterni)"},
        {"Father's Father (Paternal Grandfather)", "Padre del Padre (Nonno Paterno)"},
        {"Father's Children (Native's Siblings)", "Figli del Padre (Fratelli del Nativo)"},
        {"Father's Health, Sickness & Staff", "Salute & Collaboratori del Padre"},
        {"Father's Wife (Mother)", "Moglie del Padre (Madre)"},
        {"Father's Legacy, Debts & Longevity", "Eredità & Longevità del Padre"},
        {"Father's Philosophy & Long Journeys", "Filosofia & Viaggi del Padre"},
        {"Father's Profession & Honors", "Professione & Onori del Padre"},
        {"Father's Friends & Acquired Hopes", "Amici & Speranze del Padre"},
        {"Father's Sorrows & Hidden Enemies", "Afflizioni & Nemici Nascosti del Padre"},
    }},
    // R = 5
    {{
        {"First Child, Romance or Creation", "Primo Figlio, Amore o Creazione"},
        {"Child's Assets & Wealth", "Beni & Risorse del Figlio"},
        {"Child's Primary Studies & Siblings", "Studi Primari & Fratelli del Figlio"},
        {"Child's Residence & Ancestry", "Casa & Famiglia del Figlio"},
        {"Child's Children (Grandchildren)", "Figli del Figlio (Nipoti di Nonno)"},
        {"Child's Health & Routine", "Salute & Routine del Figlio"},
        {"Child's Partner (Son/Daughter-in-Law)", "Partner del Figlio (Genero/Nuora)"},
        {"Child's Shared Assets & Crises", "Risorse Condivise & Crisi del Figlio"},
        {"Child's Higher Studies & Travels", "Studi Universitari & Viaggi del Figlio"},
        {"Child's Career & Achievements", "Carriera & Riconoscimenti del Figlio"},
        {"Child's Friends & Social Circle", "Amici & Circolo Sociale del Figlio"},
        {"Child's Hidden Fears & Obstacles", "Paure Nascoste & Ostacoli del Figlio"},
    }},
    // R = 6
    {{
        {"Employee, Pet or Health Issue", "Collaboratore, Animale Domestico o Malattia"},
        {"Employee's Wages / Pet Expenses", "Salari dei Dipendenti / Spese per Animali"},
        {"Employee's Communications & Tasks", "Comunicazioni & Mansioni del Personale"},
        {"Workplace Environment / Root Cause of Illness", "Ambiente di Lavoro / Causa Prima della Malattia"},
        {"Therapy Remedies & Work Creative Output", "Terapie & Creatività Lavorativa"},
        {"Secondary Health Complications", "Complicazioni Secondarie di Salute"},
        {"Physician, Veterinarian or Coworker", "Medico Curante, Veterinario o Collega"},
        {"Chronic Crisis & Employee Liabilities", "Crisi Cronica & Oneri dei Dipendenti"},
        {"Medical Advice & Treatment Journeys", "Consulti Medici & Viaggi Terapeutici"},
        {"Clinical Diagnosis & Employer Authority", "Diagnosi Clinica & Autorità del Datore"},
        {"Recovery Prospects & Helpful Allies", "Prospettive di Guarigione & Aiuti"},
        {"Hospitalization & Hidden Sickness Factors", "Ricovero & Fattori Nascosti della Malattia"},
    }},
    // R = 7
    {{
        {"Partner, Spouse or Business Associate", "Partner, Coniuge o Socio"},
        {"Partner's Wealth & Possessions", "Beni & Risorse del Partner"},
        {"Partner's Siblings & Communications", "Fratelli & Comunicazioni del Partner"},
        {"Partner's Parents, Family & Home", "Genitori, Famiglia & Casa del Partner"},
        {"Partner's Children & Pleasures", "Figli & Piaceri del Partner"},
        {"Partner's Health, Sickness & Work", "Salute, Malattie & Lavoro del Partner"},
        {"Partner's Partner (The Native)", "Partner del Partner (Il Nativo)"},
        {"Partner's Shared Finances & Crises", "Finanze Condivise & Crisi del Partner"},
        {"Partner's In-Laws, Higher Studies & Travels", "Suoceri, Studi Superiori & Viaggi del Partner"},
        {"Partner's Mother, Career & Reputation", "Madre, Carriera & Reputazione del Partner"},
        {"Partner's Friends, Hopes & Earnings", "Amici, Speranze & Guadagni del Partner"},
        {"Partner's Secrets, Anxieties & Confinement", "Segreti, Angosce & Isolamento del Partner"},
    }},
    // R = 8
    {{
        {"Inheritance, Debt & Shared Capital", "Eredità, Debiti & Capitale Condiviso"},
        {"Debt Collection & Liquidation Gains", "Recupero Crediti & Liquidazioni"},
        {"Wills, Deeds & Legal Notices", "Testamenti, Atti & Notifiche Legali"},
        {"Ancestral Estate & Conclusion of Crises", "Patrimonio Ancestrale & Fine delle Crisi"},
        {"Profits from Transformation & Legacies", "Profitti da Trasformazioni & Eredità"},
        {"Settlement Efforts & Resolution Burdens", "Pratiche Successorie & Oneri di Risoluzione"},
        {"Creditors & Financial Counterparties", "Creditori & Controparti Finanziarie"},
        {"Deep Metamorphosis & Extreme Crises", "Metamorfosi Profonda & Crisi Estreme"},
        {"Spiritual Meaning of Crises & Foreign Assets", "Senso Spirituale della Crisi & Beni Esteri"},
        {"Public Estate Probate & Status Post-Crisis", "Successione Pubblica & Status Post-Crisi"},
        {"Allies in Crisis & Relief Funding", "Alleati nella Crisi & Finanziamenti di Soccorso"},
        {"Hidden Debts & Secret Inheritance Feuds", "Debiti Nascosti & Faide Ereditarie Segrete"},
    }},
    // R = 9
    {{
        {"Teacher, Guru, In-Law or Foreign Country", "Maestro, Guida, Suocero o Paese Straniero"},
        {"Mentor's Wealth / Travel Funds", "Beni del Maestro / Fondi di Viaggio"},
        {"Sacred Texts & Philosophic Discourse", "Testi Sacri & Discorsi Filosofici"},
        {"Spiritual Sanctuary & Homeland of In-Laws", "Santuario Spirituale & Patria dei Suoceri"},
        {"Disciples, Students & Joys of Pilgrimage", "Discepoli, Studenti & Gioie del Pellegrinaggio"},
        {"Spiritual Discipline & Ministry Duties", "Disciplina Spirituale & Doveri di Ministero"},
        {"Mentor's Spouse & In-Law Partnerships", "Coniuge del Maestro & Legami dei Suoceri"},
        {"Esoteric Mysteries & Shared Lineage", "Misteri Esoterici & Tradizione Condivisa"},
        {"High Transcendence & Overseas Pilgrimages", "Alta Trascendenza & Pellegrinaggi d'Oltremare"},
        {"Spiritual Authority & Academic Standing", "Autorità Spirituale & Prestigio Accademico"},
        {"Spiritual Community & Global Network", "Comunità Spirituale (Sangha) & Rete Globale"},
        {"Monastic Retreat & Hermit Solitude", "Ritiro Monastico & Solitudine Eremitica"},
    }},
    // R = 10
    {{
        {"Mother, Profession or Authority Figure", "Madre, Professione o Figura di Autorità"},
        {"Mother's Wealth & Business Capital", "Beni della Madre & Capitale d'Impresa"},
        {"Mother's Siblings (Maternal Uncles/Aunts)", "Fratelli della Madre (Zii Materni)"},
        {"Mother's Father (Maternal Grandfather)", "Padre della Madre (Nonno Materno)"},
        {"Mother's Creativity & Pleasures", "Creatività & Piaceri della Madre"},
        {"Mother's Health, Sickness & Work Staff", "Salute, Malattie & Collaboratori della Madre"},
        {"Mother's Husband (Father)", "Marito della Madre (Padre)"},
        {"Mother's Legacies, Debts & Crisis", "Eredità, Debiti & Crisi della Madre"},
        {"Mother's Philosophy & Long Travels", "Filosofia & Viaggi della Madre"},
        {"Mother's Mother (Maternal Grandmother) / Career Apex", "Madre della Madre (Nonna Materna) / Apice della Carriera"},
        {"Mother's Friends, Sponsors & Public Allies", "Amici, Sponsor & Alleati della Madre"},
        {"Mother's Hidden Worries & Solitude", "Preoccupazioni Segrete & Isolamento della Madre"},
    }},
    // R = 11
    {{
        {"Friend, Association or Community Group", "Amico, Associazione o Gruppo Comunitario"},
        {"Friend's Assets & Group Treasury", "Beni dell'Amico & Cassa dell'Associazione"},
        {"Friend's Siblings & Group Newsletters", "Fratelli dell'Amico & Notiziari del Gruppo"},
        {"Friend's Home & Community Clubhouse", "Casa dell'Amico & Sede dell'Associazione"},
        {"Friend's Children & Creative Projects", "Figli dell'Amico & Progetti Creativi"},
        {"Friend's Health & Volunteer Labor", "Salute dell'Amico & Lavoro Volontario"},
        {"Friend's Partner & Group Coalitions", "Partner dell'Amico & Coalizioni"},
        {"Friend's Crises & Shared Association Assets", "Crisi dell'Amico & Fondi Condivisi"},
        {"Friend's Higher Ideals & Conferences", "Ideali Superiori dell'Amico & Convegni"},
        {"Friend's Career & Group Leadership", "Carriera dell'Amico & Leadership del Gruppo"},
        {"Friend's Friends & Secondary Networks", "Amici dell'Amico & Reti Secondarie"},
        {"Friend's Hidden Troubles & Secret Rivals", "Difficoltà Nascoste & Rivali Segreti dell'Amico"},
    }},
    // R = 12
    {{
        {"Secret Foe, Inner Sanctuary or Subconscious", "Nemico Nascosto, Santuario Interiore o Inconscio"},
        {"Hidden Funds & Money Spent in Confinement", "Fondi Nascosti & Spese di Degenza"},
        {"Secret Communications & Confessions", "Comunicazioni Segrete & Confessioni"},
        {"Hidden Foundations & Ancestral Roots", "Fondamenta Nascoste & Radici Ancestrali"},
        {"Secret Pleasures & Hidden Creativity", "Piaceri Segreti & Creatività Celata"},
        {"Confinement Ailments & Solitary Duties", "Disturbi da Isolamento & Doveri Solitari"},
        {"Secret Rival's Partner & Open Revelation", "Partner del Nemico Nascosto & Rivelazione"},
        {"Subconscious Metamorphosis & Extreme Secrecy", "Metamorfosi Inconscia & Segretezza Estrema"},
        {"Mystical Pilgrimage & Overseas Sanctuary", "Pellegrinaggio Mistico & Rifugio all'Estero"},
        {"Public Unveiling of Secrets & Spiritual Vocation", "Svelamento di Segreti & Vocazione Spirituale"},
        {"Secret Benefactors & Unknown Patrons", "Benefattori Segreti & Mecenati Sconosciuti"},
        {"Deepest Karma & Ultimate Transcendence", "Karma Profondo & Trascendenza Finale"},
    }},
}};

// Copies the characters of a table view into a std::string and builds the JSON string value from
// it. The tables themselves keep only views onto string literals.
JsonValue text_value(std::string_view text) { return JsonValue{std::string(text)}; }

}  // namespace

// Root 1 maps to index 0 and root 12 to index 11, the only indices the table has. The reference
// points into a constexpr table with static storage, so callers may keep it as long as they like.
const BilingualText& root_house_theme(unsigned root) { return root_house_themes[root - 1]; }

// Returns one whole row as a fixed-extent view. Element p of the span is derived house p + 1.
// Passing the span to bilingual_label_map with start 0 therefore numbers the meanings 1 to 12 in
// the right order.
std::span<const BilingualText, 12> house_meanings_row(unsigned root) {
  return house_meanings[root - 1];
}

// Makes one house object per sign index in the half-open range [first, last). first 0 and last 12
// give the full set of twelve whole-sign houses. first 2 and last 4 give two objects, house 3 at
// degree 60 and house 4 at degree 90.
std::vector<JsonValue> derived_house_cusps(unsigned first, unsigned last) {
  // Built as a plain vector of JSON values so that a caller can append the result to, or splice it
  // into, a houses list.
  std::vector<JsonValue> houses;
  // The guard keeps an empty or reversed range from computing last - first, which on unsigned
  // values would wrap round to a huge count. Such a range just yields an empty vector, because the
  // loop below does not run either.
  houses.reserve(last > first ? last - first : 0);
  // Each sign index i doubles as the house number minus one, since these houses start at the first
  // sign of the zodiac table and follow it in order.
  for (unsigned i = first; i < last; ++i) {
    // i is used directly as a sign index, so first and last - 1 must both lie in 0..11 for this
    // lookup to stay inside the zodiac table.
    const ZodiacSign& sign = zodiac_signs[i];
    // A fresh object per house, so nothing from one house carries over into the next.
    JsonObject house;
    // One more than the sign index, so index 0 is house 1 and index 11 is house 12.
    house.set("house_number", JsonValue{std::int64_t{i + 1}});
    // The cusp sits at the start of the sign, 30 degrees per sign: index 5 gives 150.
    house.set("degree", JsonValue{std::int64_t{30 * i}});
    // Always 0, because a whole-sign cusp falls on a whole degree.
    house.set("minute", JsonValue{std::int64_t{0}});
    // The sign's name and glyph are copied from the zodiac table, so they follow whatever spelling
    // that table uses.
    house.set("sign", text_value(sign.name));
    house.set("sign_symbol", text_value(sign.glyph));
    // The same 30 i again, but stored as a double. ecliptic_longitude is numerically equal to
    // degree while keeping a floating type, and degree stays an integer.
    house.set("ecliptic_longitude", JsonValue{30.0 * i});
    // The finished object is moved into the vector rather than copied.
    houses.push_back(JsonValue{std::move(house)});
  }
  return houses;
}

// Keys are decimal strings that start at start + 1 and rise by one per text. Start 0 with a
// twelve-entry row gives keys 1 to 12, and start 3 with two texts gives 4 and 5. An empty span
// gives an empty object.
JsonObject bilingual_label_map(std::span<const BilingualText> texts, unsigned start) {
  // The result is an object keyed by number rather than an array, so each meaning can be looked up
  // by its house number directly.
  JsonObject map;
  // Runs over the texts in span order, so the order of the span alone decides which number each
  // pair gets.
  for (std::size_t p = 0; p < texts.size(); ++p) {
    JsonObject pair;
    // Both languages go under the fixed keys en and it in every entry object, copied out of the
    // table views.
    pair.set("en", text_value(texts[p].en));
    pair.set("it", text_value(texts[p].it));
    // The key comes from the text's position, not from anything in the text. Distinct positions
    // give distinct keys, so no entry overwrites another.
    map.set(std::to_string(start + p + 1), JsonValue{std::move(pair)});
  }
  return map;
}

}  // namespace pv
