#pragma once
// Names of the events that travel on the bus. Compared as strings, exactly as written.
namespace tf::events {

inline constexpr char APPLICATION_RESUME[] = "application_resume";
inline constexpr char APPLICATION_SUSPEND[] = "application_suspend";
inline constexpr char SCENE_CHANGE[] = "scene_change";
inline constexpr char QUESTION_SETVALUES[] = "question_setvalues";
inline constexpr char RESET_GAME[] = "reset_game";
inline constexpr char LEVEL_START[] = "level_start";
inline constexpr char LEVEL_COMPLETED[] = "level_completed";
inline constexpr char SHOW_FRUITS[] = "show_fruits";
inline constexpr char LEVELENDANIMATION_COMPLETED[] = "levelendanimation_completed";
inline constexpr char ANSWER_CORRECT[] = "answer_correct";
inline constexpr char ANSWER_WRONG[] = "answer_wrong";
// A fruit took a child's tap ({"id": fruit 1..3, "value": its number}); the answer follows
// once its number has been spoken.
inline constexpr char ANSWER_TAPPED[] = "answer_tapped";
// The practice round's own: its question (the payload of "question_setvalues", "target"
// "practice"), and the fruits' tap and answer to it. The level's score, its figures and its
// run of screens hear none of them.
inline constexpr char PRACTICE_QUESTION[] = "practice_question";
inline constexpr char PRACTICE_ANSWER_TAPPED[] = "practice_answer_tapped";
inline constexpr char PRACTICE_ANSWER_CORRECT[] = "practice_answer_correct";
inline constexpr char PRACTICE_ANSWER_WRONG[] = "practice_answer_wrong";
inline constexpr char QUESTION_NEXT[] = "question_next";
inline constexpr char ANIMATION_CORRECT_BEGIN[] = "animation_correct_begin";
inline constexpr char ANIMATION_CORRECT_END[] = "animation_correct_end";
inline constexpr char SCREEN_COMPLETED[] = "screen_completed";
inline constexpr char SCORE_UPDATED[] = "score_updated";
// The question was read again ({"cause": "tap" | "key" | "wait", "target": screen}).
inline constexpr char QUESTION_REPEAT[] = "question_repeat";
inline constexpr char SLIDEOUT_MENU_TOGGLE[] = "slideout menu toggle";
inline constexpr char SLIDEOUT_MENU_SHOW_START[] = "slideout menu show start";
inline constexpr char SLIDEOUT_MENU_SHOW_END[] = "slideout menu show end";
inline constexpr char SLIDEOUT_MENU_HIDE_START[] = "slideout menu hide start";
inline constexpr char SLIDEOUT_MENU_HIDE_END[] = "slideout menu hide end";
inline constexpr char SOUND_OPTION_CHANGE[] = "sound_option_change";
inline constexpr char SHOW_OVERLAY[] = "show_overlay";
inline constexpr char SHARE_EMAIL_REQUEST[] = "share_email_request";
inline constexpr char OPEN_URL[] = "open_url";
inline constexpr char ON_PARENTAL_GATE_SOLVED[] = "on_parental_gate_solved";
inline constexpr char RATING_ACTION[] = "rating_action";
inline constexpr char OPEN_RATING_APPSTORE[] = "open_rating_appstore";
inline constexpr char PLAYER_SWITCH[] = "player_switch";
inline constexpr char PLAYER_CHANGED[] = "player_changed";
// A grown-up picked another language ({"lang": code}): what stays on screen takes its words.
inline constexpr char LANGUAGE_CHANGED[] = "language_changed";
// A wrong tap kept the question and a hint came beside it ({"kind": "tenFrame" | "numberLine"
// | "count" | "sequence", "target": the screen}).
inline constexpr char HINT_SHOWN[] = "hint_shown";

}  // namespace tf::events
