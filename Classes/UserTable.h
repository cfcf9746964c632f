// The saved progress in memory: a fresh copy of row id 1 of user_table, read when made.
#pragma once
#include "eng/Sprite.h"
#include <string>

class UserTable : public eng::Sprite {
  public:
    /// Reads the row at once; autoreleased (lives until the end of the frame). Null on failure.
    static UserTable* create();
    /// Loads both fields from the row; on failure they keep what they hold.
    void select();
    /// Writes the fields changed since the read to the row, in one transaction with what is
    /// stored by then (another copy of the game may have saved): the stage only rises, the launch
    /// count adds what was counted, a stored value the game could not read stays unless play
    /// passed its number. Failures are logged.
    void save();

    virtual int getNo() const { return no; }
    virtual void setNo(int n) { no = n; }
    virtual int getVisitCnt() const { return visit_cnt; }
    virtual void setVisitCnt(int n) { visit_cnt = n; }

    /// The first stage not yet cleared that play may use: 1 for anything below or unreadable,
    /// 21 above (a stored value outside 1..21 must never lock every stage).
    static int playableNo(long long stored);
    /// A launch count that never wraps: below 0 is 0, above the int range is its largest value.
    static int saturatedCount(long long stored);

  protected:
    UserTable();
    ~UserTable() override = default;

  private:
    // The initial row's values, so that an unreadable record still opens stage 1 and the help.
    int no = 1;
    int visit_cnt = 0;
    // What the read gave; save leaves a column alone unless its value moved from this, so a
    // stored value the game could not use is never overwritten by a guess.
    bool loaded_ = false;
    int readNo_ = 1;
    int readVisitCnt_ = 0;
    std::string readError_; // why the read failed, for the save's log line
};
