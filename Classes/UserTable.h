// The saved progress in memory: a fresh copy of row id 1 of user_table, read when made.
#pragma once
#include "eng/Sprite.h"

class UserTable : public eng::Sprite {
  public:
    /// Reads the row at once; autoreleased (lives until the end of the frame). Null on failure.
    static UserTable* create();
    /// Loads both fields from the row; on failure they keep what they hold.
    void select();
    /// Writes both fields to the row; failures are logged.
    void save();

    virtual int getNo() const { return no; }
    virtual void setNo(int n) { no = n; }
    virtual int getVisitCnt() const { return visit_cnt; }
    virtual void setVisitCnt(int n) { visit_cnt = n; }

  protected:
    UserTable();
    ~UserTable() override = default;

  private:
    // The initial row's values, so that an unreadable record still opens stage 1 and the help.
    int no = 1;
    int visit_cnt = 0;
};
