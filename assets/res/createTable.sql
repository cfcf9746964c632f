-- The single save row lives here; "if not exists" lets every launch run this script again.
create table if not exists user_table (
    id integer primary key,
    no integer,
    visit_cnt integer
);
