#pragma once
// Parental-gate categories: each outbound action belongs to one of them.
namespace tf::consts {

inline constexpr char PARENTAL_CATEGORY_EXTERNAL_LINKS[] = "pg_external_links";
inline constexpr char PARENTAL_CATEGORY_EMAIL_SHARING[] = "pg_email_sharing";
inline constexpr char PARENTAL_CATEGORY_APPSTORE_RATING[] = "pg_appstore_rating";
inline constexpr char PARENTAL_CATEGORY_GROWNUPS[] = "pg_grownups";

inline constexpr const char* PARENTAL_CATEGORIES[] = {
    PARENTAL_CATEGORY_EXTERNAL_LINKS,
    PARENTAL_CATEGORY_EMAIL_SHARING,
    PARENTAL_CATEGORY_APPSTORE_RATING,
    PARENTAL_CATEGORY_GROWNUPS,
};

}  // namespace tf::consts
